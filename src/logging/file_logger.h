#ifndef LITE_LOGGING_FILE_LOGGER_H_
#define LITE_LOGGING_FILE_LOGGER_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lite {

class LogRecord;

// Appends records to one log file that every process of the installer
// shares. A named mutex derived from the path serialises writers; the file
// is opened and closed per write so that other processes can append and
// rotate it between our writes. A thread inside a burst (LogBurst) hands
// its records over in one write when the burst ends.
class FileLogger {
 public:
  FileLogger(std::wstring log_path, uint32_t size_limit);
  FileLogger(const FileLogger&) = delete;
  FileLogger& operator=(const FileLogger&) = delete;
  virtual void Emit(const LogRecord& record);
  virtual ~FileLogger();

  const std::wstring& log_path() const { return log_path_; }

  // A burst belongs to one thread at a time: false when another thread has
  // one open. Nested calls on the owning thread count.
  bool BeginBurst();
  // The last end writes what the burst collected.
  void EndBurst();
  // Writes and ends this thread's burst at once, however deep (a crash
  // never unwinds to the burst's end).
  void FlushBurst();

  // For a process with administrator rights writing into a folder the user
  // controls: never rotates (a rename there could be redirected), and writes
  // nothing when the folder or the file is a reparse point or the file has
  // more than one name (a link to a file elsewhere).
  void set_plain_file_only(bool plain_file_only) { plain_file_only_ = plain_file_only; }
#if defined(LITE_TEST_HOOKS)
  // Lets tests see a busy mutex give up without waiting a whole second.
  void set_lock_timeout_for_testing(uint32_t milliseconds) { lock_timeout_ms_ = milliseconds; }
#endif

  // "YYYY-MM-DD hh:mm:ss.mmm pid:tid " or nothing when it does not fit the
  // 200-byte buffer (the record is then dropped).
  static std::optional<std::string> FormatPrefix(const LogRecord& record);
  // " (function:line)" under the same rule.
  static std::optional<std::string> FormatSuffix(const LogRecord& record);
  static const char* SeverityText(int severity);
  // "broupdater log " + MD5 of the path's UTF-8 bytes in lower-case hex.
  static std::wstring MutexName(const std::wstring& log_path);
  // The rotation target: "_old" inserted before the extension.
  static std::wstring OldLogPath(const std::wstring& log_path);

 private:
  enum class LockState { kLocked, kAbandoned, kFailed };

  // Returns the open file or null; rotates first when the record would
  // reach the size limit, appending any rotation note to |notes|.
  void* OpenForRecord(size_t record_length, const std::string& prefix, std::string* notes);
  // Opens the log for appending, creating its folder when that is missing.
  void* OpenLogFile();
  // Writes |lines| under the mutex in one write; |prefix| starts the notes
  // and |record_length| counts towards the size limit.
  void Write(const std::string& prefix, const std::string& lines, size_t record_length);
  void WritePendingBurst();

  const std::wstring log_path_;
  const uint32_t size_limit_;
  const std::wstring mutex_name_;
  // Opened once and kept: the name never changes.
  void* mutex_ = nullptr;
  std::atomic<uint32_t> burst_thread_{0};
  int burst_depth_ = 0;
  std::string burst_prefix_;
  std::string burst_lines_;
  size_t burst_length_ = 0;
  bool plain_file_only_ = false;
  bool rotation_failed_ = false;
  bool lock_failure_reported_ = false;
  uint32_t lock_timeout_ms_ = 1000;
};

// The process-wide logger. Set once on the main thread before other threads
// start; records written while none is set are discarded.
void SetCurrentLogger(std::unique_ptr<FileLogger> logger);
FileLogger* GetCurrentLogger();

}  // namespace lite

#endif  // LITE_LOGGING_FILE_LOGGER_H_
