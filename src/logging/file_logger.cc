/*
 * Formats log records into single text lines and appends them to a file that several processes
 * share. Each write takes a named mutex, whose name comes from a digest of the path, and opens the
 * file for appending. If the next record would reach the size limit, the file is first renamed to
 * an "_old" name. Notes and lines then go out in one call, the file is closed, and only then is
 * the mutex released. A thread holding a burst collects its lines in memory and hands them to
 * Write in one go when the burst ends or is flushed.
 */
#include "logging/file_logger.h"

#include <windows.h>

// The low-level digest interface is deprecated in OpenSSL 3 but links only
// the MD5 block function; the EVP interface drags in the provider machinery
// and every algorithm it lists, most of the executable's size.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>

#include <cstdio>

#include "base/debug_log.h"
#include "base/file_util.h"
#include "base/scoped_handle.h"
#include "base/string_conversion.h"
#include "logging/log_record.h"

namespace lite {
namespace {

// Both format helpers use a stack buffer of this size; snprintf output that needs all of it or
// more is rejected rather than cut short.
constexpr size_t kFormatBufferSize = 200;

// A function-local static, so the slot exists on first use and every caller sees the same one.
std::unique_ptr<FileLogger>& CurrentLoggerSlot() {
  static std::unique_ptr<FileLogger> logger;
  return logger;
}

// The record time as calendar fields in UTC; all zero if it cannot be
// converted.
SYSTEMTIME BreakDownTime(int64_t microseconds) {
  SYSTEMTIME st = {};
  // Negative times are not converted and give the all-zero fields, which print as "0000-00-00
  // 00:00:00.000".
  if (microseconds < 0) return st;
  // Microseconds times ten gives 100-nanosecond ticks, the FILETIME unit: 1,500 microseconds
  // become 15,000 ticks, split below into the low and high 32-bit halves.
  const uint64_t ticks = static_cast<uint64_t>(microseconds) * 10;
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(ticks);
  ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  // On a failed conversion the fields are reset to zero, so no partly filled result is used.
  if (!::FileTimeToSystemTime(&ft, &st)) st = SYSTEMTIME{};
  return st;
}

std::optional<std::string> FitBuffer(int length, const char* buffer) {
  // snprintf returns the length it wanted, not what it wrote: a negative value is an error, and
  // 200 or more means the text was cut; either yields nothing. A length of 199 still fits with its
  // terminator.
  if (length < 0 || static_cast<size_t>(length) >= kFormatBufferSize) return std::nullopt;
  return std::string(buffer, static_cast<size_t>(length));
}

}  // namespace

FileLogger::FileLogger(std::wstring log_path, uint32_t size_limit)
    : log_path_(std::move(log_path)), size_limit_(size_limit), mutex_name_(MutexName(log_path_)) {}

FileLogger::~FileLogger() {
  // An unfinished burst is written here, from whichever thread destroys the logger, before the
  // mutex handle is closed.
  WritePendingBurst();
  if (mutex_) ::CloseHandle(mutex_);
}

bool FileLogger::BeginBurst() {
  const uint32_t self = ::GetCurrentThreadId();
  uint32_t owner = 0;
  // compare_exchange_strong stores this thread only when no thread owns the burst (0). On failure
  // it loads the current owner into |owner|, so a nested call from the owning thread still passes
  // and only deepens the count.
  if (!burst_thread_.compare_exchange_strong(owner, self) && owner != self) return false;
  ++burst_depth_;
  return true;
}

void FileLogger::EndBurst() {
  if (burst_thread_.load() != ::GetCurrentThreadId()) return;
  // Inner ends only count down; the outermost end, reaching 0, writes the lines and releases the
  // burst.
  if (--burst_depth_ > 0) return;
  FlushBurst();
}

void FileLogger::FlushBurst() {
  // A thread that does not own the burst returns without touching its lines.
  if (burst_thread_.load() != ::GetCurrentThreadId()) return;
  WritePendingBurst();
  burst_depth_ = 0;
  burst_thread_.store(0);
}

void FileLogger::WritePendingBurst() {
  if (burst_lines_.empty()) return;
  std::string prefix, lines;
  // The collected text is moved out first, so the burst members are empty before Write runs.
  prefix.swap(burst_prefix_);
  lines.swap(burst_lines_);
  const size_t length = burst_length_;
  burst_length_ = 0;
  Write(prefix, lines, length);
}

std::optional<std::string> FileLogger::FormatPrefix(const LogRecord& record) {
  const SYSTEMTIME st = BreakDownTime(record.time());
  char buffer[kFormatBufferSize];
  // Process and thread ids are padded to two digits: process 1234 and thread 5 give "1234:05 ".
  const int length = std::snprintf(
      buffer, sizeof(buffer), "%04d-%02d-%02d %02d:%02d:%02d.%03d %02lu:%02lu ", st.wYear,
      st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds,
      static_cast<unsigned long>(record.process_id()),
      static_cast<unsigned long>(record.thread_id()));
  return FitBuffer(length, buffer);
}

std::optional<std::string> FileLogger::FormatSuffix(const LogRecord& record) {
  char buffer[kFormatBufferSize];
  const int length =
      std::snprintf(buffer, sizeof(buffer), " (%s:%d)", record.function(), record.line());
  return FitBuffer(length, buffer);
}

const char* FileLogger::SeverityText(int severity) {
  // Any severity other than error or warning prints as INFO.
  switch (severity) {
    case LOG_ERROR:
      return "ERROR";
    case LOG_WARNING:
      return "WARNING";
    default:
      return "INFO";
  }
}

std::wstring FileLogger::MutexName(const std::wstring& log_path) {
  const std::string utf8 = WideToUTF8(log_path);
  unsigned char digest[MD5_DIGEST_LENGTH];
  unsigned int digest_length = 0;
  MD5_CTX context;
  // Only a digest computed in full is turned into hex; if any MD5 step fails, the name is the bare
  // prefix.
  if (MD5_Init(&context) && MD5_Update(&context, utf8.data(), utf8.size()) &&
      MD5_Final(digest, &context)) {
    digest_length = MD5_DIGEST_LENGTH;
  }
  static const char kHex[] = "0123456789abcdef";
  std::wstring name = L"broupdater log ";
  // Each digest byte yields two characters, high nibble first: a byte 0xA3 becomes "a3", so a full
  // digest adds 32 characters.
  for (unsigned int i = 0; i < digest_length; ++i) {
    name += static_cast<wchar_t>(kHex[digest[i] >> 4]);
    name += static_cast<wchar_t>(kHex[digest[i] & 0x0F]);
  }
  return name;
}

std::wstring FileLogger::OldLogPath(const std::wstring& log_path) {
  const size_t separator = log_path.find_last_of(L"\\/");
  const size_t dot = log_path.rfind(L'.');
  // A dot counts only in the last path component. "C:\logs\setup.log" gives
  // "C:\logs\setup_old.log", while "C:\my.dir\log" has its dot before the last separator and gives
  // "C:\my.dir\log_old".
  if (dot == std::wstring::npos || (separator != std::wstring::npos && dot < separator)) {
    return log_path + L"_old";
  }
  return log_path.substr(0, dot) + L"_old" + log_path.substr(dot);
}

void* FileLogger::OpenLogFile() {
  const auto open = [this] {
    // FILE_APPEND_DATA puts every write at the current end, even while other processes append too.
    // In plain-file mode, FILE_FLAG_OPEN_REPARSE_POINT opens a reparse point itself instead of its
    // target, so the checks in OpenForRecord can see it.
    return ::CreateFileW(log_path_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL | (plain_file_only_ ? FILE_FLAG_OPEN_REPARSE_POINT : 0),
                         nullptr);
  };
  HANDLE file = open();
  // Only a missing folder leads to the retry; any other failure is returned as it is.
  if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_PATH_NOT_FOUND) return file;
  // The folder is looked at only when the file cannot be opened: most
  // records find it there.
  const std::wstring folder = DirName(log_path_);
  // An empty folder part, or a folder that cannot be created, ends the attempt without a second
  // open.
  if (folder.empty() || !CreateDirectoryWithAncestors(folder)) return INVALID_HANDLE_VALUE;
  return open();
}

void* FileLogger::OpenForRecord(size_t record_length, const std::string& prefix,
                                std::string* notes) {
  if (plain_file_only_) {
    const std::wstring folder_path = DirName(log_path_);
    // In plain-file mode the folder is created up front, and it must then exist and not be a
    // reparse point.
    if (!folder_path.empty() && !CreateDirectoryWithAncestors(folder_path)) return nullptr;
    const DWORD folder = ::GetFileAttributesW(folder_path.c_str());
    if (folder == INVALID_FILE_ATTRIBUTES || (folder & FILE_ATTRIBUTE_REPARSE_POINT)) {
      return nullptr;
    }
  }
  HANDLE file = OpenLogFile();
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  if (plain_file_only_) {
    BY_HANDLE_FILE_INFORMATION info;
    // These checks run on the open handle rather than on the path, so they describe the file that
    // will actually be written.
    if (!::GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || info.nNumberOfLinks != 1) {
      ::CloseHandle(file);
      return nullptr;
    }
    // Plain-file mode returns here, before the size check, so it never rotates.
    return file;
  }
  // After one failed rotation the file is left to grow, and the failure note is written only once.
  if (rotation_failed_) return file;

  LARGE_INTEGER length;
  if (!::GetFileSizeEx(file, &length)) {
    DebugLog("Unable to get file length.");
    return file;
  }
  // The file rotates once the record would reach the limit. With a limit of 1,000,000, a file of
  // 999,900 bytes and a record length of 150, the sum is 1,000,050, so the file is renamed first.
  if (static_cast<uint64_t>(length.QuadPart) + record_length < size_limit_) return file;

  ::CloseHandle(file);
  // A non-zero result is taken as the rename's error; the file is reopened either way.
  const int error = MoveFileReplacing(log_path_, OldLogPath(log_path_));
  file = OpenLogFile();
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  if (error != 0) {
    rotation_failed_ = true;
    *notes += prefix + "LOGGING: Failed to rotate log file " + WideToUTF8(log_path_) + ": " +
              std::to_string(error) + "\n";
  }
  return file;
}

void FileLogger::Emit(const LogRecord& record) {
  const std::optional<std::string> prefix = FormatPrefix(record);
  // A prefix or suffix that does not fit drops the whole record.
  if (!prefix) return;
  const std::optional<std::string> suffix = FormatSuffix(record);
  if (!suffix) return;
  const std::string message = record.message();
  std::string line = *prefix + SeverityText(record.severity()) + ": " + message + *suffix + "\n";
  if (burst_thread_.load() == ::GetCurrentThreadId()) {
    if (burst_lines_.empty()) burst_prefix_ = *prefix;
    burst_lines_ += line;
    // Only prefix and message count towards the size limit, not severity, suffix or newline. The
    // burst keeps its first record's prefix to start any notes.
    burst_length_ += prefix->size() + message.size();
    return;
  }
  Write(*prefix, line, prefix->size() + message.size());
}

void FileLogger::Write(const std::string& prefix, const std::string& lines, size_t record_length) {
  // If creating the mutex fails, it is tried again on the next write.
  if (!mutex_) mutex_ = ::CreateMutexW(nullptr, FALSE, mutex_name_.c_str());
  LockState lock = LockState::kFailed;
  if (mutex_) {
    // Waits at most lock_timeout_ms_, which is 1000 by default. WAIT_ABANDONED still gives this
    // thread ownership.
    switch (::WaitForSingleObject(mutex_, lock_timeout_ms_)) {
      case WAIT_OBJECT_0:
        lock = LockState::kLocked;
        break;
      case WAIT_ABANDONED:
        lock = LockState::kAbandoned;
        break;
      default:
        break;
    }
  }

  // The file is closed before the mutex is released: the next holder may
  // rotate it, and a handle still open here (it does not share delete
  // access) would make that rename fail as "in use".
  {
    std::string output;
    ScopedHandle file(OpenForRecord(record_length, prefix, &output));
    if (file) {
      // The write goes ahead without the lock. Only the first such failure is noted in the file.
      if (lock == LockState::kFailed && !lock_failure_reported_) {
        lock_failure_reported_ = true;
        output += prefix + "LOGGING: Failed to lock log file " + WideToUTF8(log_path_) + "\n";
      } else if (lock == LockState::kAbandoned) {
        output += prefix + "LOGGING: Abandoned log mutex recovered for file " +
                  WideToUTF8(log_path_) + "\n";
      }
      // Notes come before the records, and everything goes out in a single WriteFile call.
      output += lines;
      DWORD written = 0;
      ::WriteFile(file.get(), output.data(), static_cast<DWORD>(output.size()), &written,
                  nullptr);
    }
  }

  // Released only when this thread owns the mutex, which an abandoned wait also gives.
  if (lock != LockState::kFailed) ::ReleaseMutex(mutex_);
}

void SetCurrentLogger(std::unique_ptr<FileLogger> logger) {
  // Replacing the logger destroys the old one, whose destructor writes its pending burst first.
  CurrentLoggerSlot() = std::move(logger);
}

FileLogger* GetCurrentLogger() {
  return CurrentLoggerSlot().get();
}

}  // namespace lite
