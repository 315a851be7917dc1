/*
 * Drives the elevated copy of the installer from the non-elevated side through two named events
 * whose names end in a random handshake id. The constructor creates both events new, SetProcess
 * hands over the started copy, and RunModule signals go and waits for the copy's exit or a stop
 * event. EnsureProcessFinished, also reached from the destructor, waits a bounded time, terminates
 * a copy that hangs and releases every handle and the owner window.
 */
#include "install/elevated_installer_process.h"

#include "base/random_hex.h"
#include "logging/log_record.h"

namespace lite {
namespace {

constexpr char kFunction[] = "ElevatedInstallerProcess";

// An event that did not exist before: one that did was made by another
// process, which could then release or cancel the copy.
ScopedHandle CreateNewEvent(const std::string& name) {
  // Auto-reset and initially unsignalled; the last error is read after a successful create to
  // catch a name that existed.
  ScopedHandle event(::CreateEventA(nullptr, FALSE, FALSE, name.c_str()));
  if (!event.is_valid()) {
    PLOG(ERROR, kFunction) << "Cannot create the handshake event " << name;
  } else if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    PLOG(ERROR, kFunction) << "The handshake event " << name << " already exists";
    event.reset();
  }
  return event;
}

}  // namespace

std::string NewHandshakeId() {
  std::string id = RandomHex(kHandshakeIdLength / 2);
  if (id.empty()) PLOG(ERROR, kFunction) << "Cannot draw the handshake id";
  return id;
}

bool IsHandshakeId(const std::string& id) {
  if (id.size() != kHandshakeIdLength) return false;
  for (const char c : id) {
    // Upper-case digits are rejected.
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

ElevatedInstallerProcess::ElevatedInstallerProcess(DWORD finish_wait_ms, std::string handshake_id)
    : handshake_id_(std::move(handshake_id)), finish_wait_ms_(finish_wait_ms) {
  if (!IsHandshakeId(handshake_id_)) {
    handshake_id_.clear();
    return;
  }
  go_event_ = CreateNewEvent(ElevatedGoEventName(handshake_id_));
  if (go_event_.is_valid()) cancel_event_ = CreateNewEvent(ElevatedCancelEventName(handshake_id_));
  // Covers both failures, so neither event is kept and ready() is false.
  if (!cancel_event_.is_valid()) {
    go_event_.reset();
    handshake_id_.clear();
  }
}

void ElevatedInstallerProcess::SetProcess(HANDLE process, HWND owner_window) {
  process_.reset(process);
  owner_window_ = owner_window;
}

ElevatedInstallerProcess::~ElevatedInstallerProcess() {
  if (process_.is_valid()) {
    // A copy still waiting is told to give up rather than left blocked.
    if (!started_) ::SetEvent(cancel_event_.get());
    EnsureProcessFinished();
    return;
  }
  go_event_.reset();
  cancel_event_.reset();
  DestroyOwnerWindow();
}

bool ElevatedInstallerProcess::RunModule(HANDLE stop_event) {
  // Set before signalling so the destructor never cancels a released copy.
  started_ = true;
  ::SetEvent(go_event_.get());
  HANDLE handles[] = {stop_event, process_.get()};
  // The stop event is first: if both are signalled, the lower index is reported and stop wins.
  switch (::WaitForMultipleObjects(2, handles, FALSE, INFINITE)) {
    case WAIT_OBJECT_0 + 1: {
      DWORD code = 0;
      if (::GetExitCodeProcess(process_.get(), &code)) {
        exit_code_ = static_cast<int32_t>(code);
      } else {
        PLOG(ERROR, "RunModule") << "Failed to get exit code of the elevated installer.";
      }
      // If the exit code cannot be read, exit_code_ stays -1 and this fails.
      return exit_code_ == 0;
    }
    case WAIT_OBJECT_0:
      PLOG(ERROR, "RunModule") << "The elevated installer was terminated due to stop event.";
      return false;
    default:
      return false;
  }
}

void ElevatedInstallerProcess::EnsureProcessFinished() {
  if (process_.is_valid() &&
      ::WaitForSingleObject(process_.get(), finish_wait_ms_) == WAIT_TIMEOUT) {
    terminated_ = true;
    PLOG(ERROR, "EnsureProcessFinished")
        << "The elevated installer hangs and must be forcibly terminated.";
    // Not 0: whoever reads the copy's exit code must not take it as success.
    ::TerminateProcess(process_.get(), kTerminatedExitCode);
  }
  process_.reset();
  go_event_.reset();
  cancel_event_.reset();
  DestroyOwnerWindow();
}

void ElevatedInstallerProcess::DestroyOwnerWindow() {
  if (!owner_window_) return;
  // Only its own thread may destroy a window; from the worker thread the
  // window thread is asked to.
  if (::GetWindowThreadProcessId(owner_window_, nullptr) == ::GetCurrentThreadId()) {
    ::DestroyWindow(owner_window_);
  } else {
    ::PostMessageW(owner_window_, WM_CLOSE, 0, 0);
  }
  owner_window_ = nullptr;
}

}  // namespace lite
