/*
 * Makes a temporary folder under the Windows Temp directory that only administrators and the
 * system can open, deleted with its contents on destruction, and copies a file without following
 * links. IsLocalDrivePath and IsInsideFolder check paths by their text and by drive type.
 * CopyWithoutFollowingLinks opens the source without resolving a final reparse point, refuses
 * directories, reparse points and files that resolve elsewhere, and only creates a target that
 * does not yet exist. Its result tells a missing source apart from a refused copy.
 */
#include "install/admin_only_copy.h"

#include <windows.h>
#include <sddl.h>

#include <vector>

#include "base/file_util.h"
#include "base/random_hex.h"
#include "base/scoped_handle.h"
#include "base/system_function.h"
#include "logging/log_record.h"
#include "system/platform_queries.h"

namespace lite {
namespace {

constexpr char kFunction[] = "AdminOnlyCopy";
// Protected: nothing inherited from the parent folder; administrators and
// the system only, passed on to what is created inside.
constexpr wchar_t kAdminOnlyAccess[] = L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";
constexpr DWORD kCopyBlock = 64 * 1024;


// Ordinal, case-insensitive and independent of locale.
bool SamePath(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Where |file| really is, as a DOS path; empty when the system cannot say
// (before Vista the call does not exist).
std::wstring FinalPath(HANDLE file) {
  // Looked up in kernel32 at run time; null where the export is absent.
  const auto get_final_path = AsSystemFunction<decltype(::GetFinalPathNameByHandleW)>(
      Platform().GetKernel32Proc("GetFinalPathNameByHandleW"));
  if (!get_final_path) return std::wstring();
  std::vector<wchar_t> buffer(kMaxLongPathChars);
  const DWORD length = get_final_path(file, buffer.data(), static_cast<DWORD>(buffer.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  // A length of the buffer or more means the buffer was too small.
  if (length == 0 || length >= buffer.size()) return std::wstring();
  std::wstring path(buffer.data(), length);
  // Strips "\\?\" so the result compares with an ordinary DOS path.
  if (path.compare(0, 4, L"\\\\?\\") == 0) path.erase(0, 4);
  return path;
}

std::wstring LongPath(const std::wstring& path) {
  std::vector<wchar_t> buffer(kMaxLongPathChars);
  const DWORD length =
      ::GetLongPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
  // Falls back to the input unchanged, for example when the file does not exist.
  if (length == 0 || length >= buffer.size()) return path;
  return std::wstring(buffer.data(), length);
}

}  // namespace

AdminOnlyFolder::AdminOnlyFolder() {
  wchar_t windows[MAX_PATH];
  const UINT length = ::GetSystemWindowsDirectoryW(windows, MAX_PATH);
  // On any failure the constructor returns without a folder, leaving path_ empty.
  if (length == 0 || length >= MAX_PATH) return;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kAdminOnlyAccess, SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
    PLOG(ERROR, kFunction) << "Cannot build the folder's access list";
    return;
  }
  // Frees the descriptor when the constructor returns.
  ScopedLocalAlloc owned_descriptor(descriptor);
  SECURITY_ATTRIBUTES attributes = {sizeof(attributes), descriptor, FALSE};
  const std::wstring parent = std::wstring(windows, length) + L"\\Temp\\";
  // A name someone made first is never taken over: only a folder we
  // created carries our access list.
  for (int attempt = 0; attempt < 10; ++attempt) {
    const std::string random = RandomHex(8);
    // An empty result means no random bytes, so no name is tried.
    if (random.empty()) break;
    const std::wstring name = L"lite_" + std::wstring(random.begin(), random.end());
    if (::CreateDirectoryW((parent + name).c_str(), &attributes)) {
      path_ = parent + name;
      return;
    }
    // Only a name collision retries; any other error, or ten collisions, gives up.
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  PLOG(ERROR, kFunction) << "Cannot create a folder in " << parent;
}

AdminOnlyFolder::~AdminOnlyFolder() {
  // An empty path_ means there is no folder to remove.
  if (!path_.empty() && !DeleteFolderRecursively(path_)) {
    PLOG(ERROR, kFunction) << "Cannot remove " << path_;
  }
}

bool IsLocalDrivePath(const std::wstring& path) {
  // Needs "X:\" plus at least one character, as in "C:\a".
  if (path.size() < 4 || path[1] != L':' || path[2] != L'\\') return false;
  const wchar_t drive = path[0];
  if (!((drive >= L'A' && drive <= L'Z') || (drive >= L'a' && drive <= L'z'))) return false;
  // Searching from index 2 skips the drive's colon; any later colon, as in "file:stream", and
  // forward slashes fail.
  if (path.find_first_of(L":/*?\"<>|", 2) != std::wstring::npos) return false;
  // Every component a real name: no empty, "." or ".." one.
  size_t start = 3;
  // Running to the end includes a trailing empty component, so "C:\dir\" and "C:\a\\b" fail.
  while (start <= path.size()) {
    size_t end = path.find(L'\\', start);
    if (end == std::wstring::npos) end = path.size();
    const std::wstring component = path.substr(start, end - start);
    if (component.empty() || component == L"." || component == L"..") return false;
    start = end + 1;
  }
  const wchar_t root[] = {drive, L':', L'\\', L'\0'};
  // Only the drive root's type is checked.
  switch (::GetDriveTypeW(root)) {
    case DRIVE_FIXED:
    case DRIVE_REMOVABLE:
    case DRIVE_RAMDISK:
      return true;
    default:
      return false;  // network drives (WebDAV, SMB), optical media, no drive
  }
}

bool IsInsideFolder(const std::wstring& path, const std::wstring& folder) {
  std::wstring prefix = folder;
  while (!prefix.empty() && prefix.back() == L'\\') prefix.pop_back();
  if (prefix.empty()) return false;
  prefix += L'\\';
  // Trailing backslashes are trimmed and one added, so "C:\Temp" holds "C:\Temp\x" but not
  // "C:\Temp2\x"; the path must be longer, so the folder itself does not count.
  return IsLocalDrivePath(path) && path.size() > prefix.size() &&
         SamePath(path.substr(0, prefix.size()), prefix);
}

CopyResult CopyWithoutFollowingLinks(const std::wstring& source, const std::wstring& target) {
  // Opens a final link itself rather than its target; others may read but not write or delete the
  // file while it is open.
  ScopedHandle in(::CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!in.is_valid()) {
    const DWORD error = ::GetLastError();
    // Only a missing file or folder counts as missing; access or sharing errors are refusals.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? CopyResult::kMissing
                                                                          : CopyResult::kRefused;
  }
  BY_HANDLE_FILE_INFORMATION info;
  // Attributes are read from the opened handle, not looked up by name again.
  if (!::GetFileInformationByHandle(in.get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
    LOG(ERROR, kFunction) << "Not a plain file: " << source;
    return CopyResult::kRefused;
  }
  const std::wstring final_path = FinalPath(in.get());
  // Skipped when the final path is unknown; otherwise a junction in a parent folder makes the
  // paths differ and the copy is refused, while an 8.3 spelling of the source still matches
  // through its long form.
  if (!final_path.empty() && !SamePath(final_path, LongPath(source))) {
    LOG(ERROR, kFunction) << source << " resolves to " << final_path;
    return CopyResult::kRefused;
  }

  // CREATE_NEW fails when anything already exists at the target, so no existing file or link there
  // is overwritten or followed.
  ScopedHandle out(::CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out.is_valid()) {
    PLOG(ERROR, kFunction) << "Cannot create " << target;
    return CopyResult::kRefused;
  }
  std::vector<char> block(kCopyBlock);
  for (;;) {
    DWORD read = 0;
    if (!::ReadFile(in.get(), block.data(), kCopyBlock, &read, nullptr)) {
      PLOG(ERROR, kFunction) << "Cannot read " << source;
      return CopyResult::kRefused;
    }
    // A zero-byte read is end of file.
    if (read == 0) return CopyResult::kCopied;
    DWORD written = 0;
    // A short write counts as failure.
    if (!::WriteFile(out.get(), block.data(), read, &written, nullptr) || written != read) {
      PLOG(ERROR, kFunction) << "Cannot write " << target;
      return CopyResult::kRefused;
    }
  }
}

}  // namespace lite
