#include "logging/log_burst.h"

#include "logging/file_logger.h"

namespace lite {

LogBurst::LogBurst() : logger_(GetCurrentLogger()) {
  if (logger_ && !logger_->BeginBurst()) logger_ = nullptr;
}

LogBurst::~LogBurst() {
  // The logger is set once, before any thread logs, and outlives them.
  if (logger_ && logger_ == GetCurrentLogger()) logger_->EndBurst();
}

}  // namespace lite
