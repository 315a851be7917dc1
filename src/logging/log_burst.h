#ifndef LITE_LOGGING_LOG_BURST_H_
#define LITE_LOGGING_LOG_BURST_H_

namespace lite {

class FileLogger;

// While it lives, this thread's records wait in memory and go into the log
// in one write (one lock, one open) when it ends. For runs of records that
// a few lines of code write at once, with no waiting in between: nothing
// may block inside a burst, or its records would be late for everyone.
class LogBurst {
 public:
  LogBurst();
  LogBurst(const LogBurst&) = delete;
  LogBurst& operator=(const LogBurst&) = delete;
  ~LogBurst();

 private:
  FileLogger* logger_;
};

}  // namespace lite

#endif  // LITE_LOGGING_LOG_BURST_H_
