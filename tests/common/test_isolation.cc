#include "test_isolation.h"

#include <cstdio>
#include <cwchar>
#include <vector>

#include "base/file_util.h"
#include "base/string_conversion.h"

namespace lite {
namespace {

constexpr wchar_t kShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr wchar_t kShellFoldersCache[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

TestIsolation* g_isolation = nullptr;

bool SetShellFolder(const wchar_t* key_path, const wchar_t* name, const std::wstring& path) {
  ScopedHKey key;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, key_path, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        key.receive(), nullptr) != ERROR_SUCCESS) {
    return false;
  }
  return ::RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                          static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t))) ==
         ERROR_SUCCESS;
}

// Wine's own processes that a test may happen to start (the desktop, on the
// first window of the prefix): other executables' windows live on them.
bool IsSharedSystemProcess(const std::wstring& image) {
  static const wchar_t* const kShared[] = {L"\\explorer.exe", L"\\services.exe",
                                           L"\\winedevice.exe", L"\\plugplay.exe",
                                           L"\\rpcss.exe", L"\\svchost.exe"};
  for (const wchar_t* name : kShared) {
    const size_t length = std::wcslen(name);
    if (image.size() >= length &&
        _wcsicmp(image.c_str() + image.size() - length, name) == 0) {
      return true;
    }
  }
  return false;
}

std::wstring ImageOf(HANDLE process) {
  wchar_t buffer[MAX_PATH];
  DWORD size = MAX_PATH;
  if (!::QueryFullProcessImageNameW(process, 0, buffer, &size)) return L"?";
  return std::wstring(buffer, size);
}

}  // namespace

TestIsolation::TestIsolation() {
  root_ = GetTempFolder() + L"lite_unit_" + std::to_wstring(::GetCurrentProcessId());
  DeleteFolderRecursively(root_);
  ::CreateDirectoryW(root_.c_str(), nullptr);

  // Handles this process hands on must not include the runner's pipe (Wine
  // children also get the Unix standard error of their parent, which
  // scripts/wine_run.sh keeps away from the runner).
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE handle = ::GetStdHandle(which);
    if (handle && handle != INVALID_HANDLE_VALUE) {
      ::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
    }
  }

  // The job only tells which processes descend from this one: Wine 8's
  // server crashes when a job that ends its processes on close is closed
  // by the exit of its last member, so strays are ended by the sweeps.
  job_.reset(::CreateJobObjectW(nullptr, nullptr));
  if (!job_ || !::AssignProcessToJobObject(job_.get(), ::GetCurrentProcess())) {
    std::fprintf(stderr, "[isolation] no job object (error %lu): stray processes are not ended\n",
                 ::GetLastError());
    job_.reset();
  }
}

void TestIsolation::Install() {
  if (g_isolation) return;
  g_isolation = new TestIsolation();
  // The listener list owns it from here on.
  testing::UnitTest::GetInstance()->listeners().Append(g_isolation);
}

std::wstring TestIsolation::TestFolder() {
  return g_isolation ? g_isolation->folder_ : std::wstring();
}

void TestIsolation::OnTestStart(const testing::TestInfo&) {
  folder_ = root_ + L"\\" + std::to_wstring(++serial_);
  DeleteFolderRecursively(folder_);
  const std::wstring roaming = folder_ + L"\\AppData\\Roaming";
  const std::wstring local = folder_ + L"\\AppData\\Local";
  CreateDirectoryWithAncestors(roaming);
  CreateDirectoryWithAncestors(local);
  temp_path_ = std::make_unique<ScopedTempPath>(folder_);

  registry_ = std::make_unique<ScopedRegistryRedirect>(
      HKEY_CURRENT_USER, L"test_" + std::to_wstring(serial_));
  const bool folders = registry_->ok() &&
                       SetShellFolder(kShellFolders, L"AppData", roaming) &&
                       SetShellFolder(kShellFolders, L"Local AppData", local) &&
                       SetShellFolder(kShellFoldersCache, L"AppData", roaming) &&
                       SetShellFolder(kShellFoldersCache, L"Local AppData", local);
  if (!folders) {
    ADD_FAILURE() << "the test's own registry view could not be set up";
  }
  processes_at_start_ = ProcessesInJob();
}

void TestIsolation::OnTestEnd(const testing::TestInfo& test) {
  EndProcessesStartedSince(processes_at_start_, &test);
  registry_.reset();
  temp_path_.reset();
  // A file a test still holds open keeps its folder until the run ends.
  DeleteFolderRecursively(folder_);
  folder_.clear();
}

void TestIsolation::OnTestProgramEnd(const testing::UnitTest&) {
  // Whatever was started outside any test (a fixture of a whole suite).
  EndProcessesStartedSince(std::set<DWORD>(), nullptr);
  DeleteFolderRecursively(root_);
}

std::set<DWORD> TestIsolation::ProcessesInJob() const {
  std::set<DWORD> ids;
  if (!job_) return ids;
  std::vector<BYTE> buffer(sizeof(JOBOBJECT_BASIC_PROCESS_ID_LIST) + 1024 * sizeof(ULONG_PTR));
  auto* list = reinterpret_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST*>(buffer.data());
  if (!::QueryInformationJobObject(job_.get(), JobObjectBasicProcessIdList, list,
                                   static_cast<DWORD>(buffer.size()), nullptr)) {
    return ids;
  }
  for (DWORD i = 0; i < list->NumberOfProcessIdsInList; ++i) {
    ids.insert(static_cast<DWORD>(list->ProcessIdList[i]));
  }
  return ids;
}

void TestIsolation::EndProcessesStartedSince(const std::set<DWORD>& before,
                                             const testing::TestInfo* test) {
  const DWORD self = ::GetCurrentProcessId();
  for (DWORD id : ProcessesInJob()) {
    if (id == self || before.count(id)) continue;
    ScopedHandle process(::OpenProcess(
        PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    if (!process) continue;
    const std::wstring image = ImageOf(process.get());
    if (IsSharedSystemProcess(image)) continue;
    if (::WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) continue;
    std::fprintf(stderr, "[isolation] %s%s%s left process %lu (%s) running: ended\n",
                 test ? test->test_suite_name() : "the run", test ? "." : "",
                 test ? test->name() : "", static_cast<unsigned long>(id),
                 WideToUTF8(image).c_str());
    ::TerminateProcess(process.get(), 1);
    ::WaitForSingleObject(process.get(), 10000);
  }
}

}  // namespace lite
