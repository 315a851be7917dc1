#include "ui/main_window/main_window.h"

#include "config/brand_info.h"
#include "install/installer.h"
#include "logging/log_record.h"
#include "ui/controls/image_button.h"
#include "ui/dialogs/message_dialogs.h"
#include "ui/dialogs/resume_dialog.h"
#include "ui/graphics/resource_ids.h"
#include "ui/main_window/main_window_internal.h"
#include "ui/main_window/main_window_options.h"

namespace lite {

using main_window_internal::kProgressTimer;
using main_window_internal::ParamsOrEmpty;
using main_window_internal::DestroyControls;

void MainWindow::HideWithShadow() {
  ::ShowWindow(window(), SW_HIDE);
  if (shadow_) ::ShowWindow(shadow_, SW_HIDE);
}

void MainWindow::OnCloseWindow() {
  flow_ended_ = true;
  HideWithShadow();
  LOG(INFO, "OnCloseWindow") << "--> Installer > MainWindow::OnCloseWindow";
  if (installer_ && !installer_->WaitForInstallAsync()) {
    PLOG(ERROR, "OnCloseWindow")
        << "--> Installer > MainWindow::OnCloseWindow: WaitForInstallAsync timeout";
  }
  EndResumeDialog();
  ::EndDialog(window(), 1);
  ::KillTimer(window(), kProgressTimer);
}

void MainWindow::OnHigherVersionExists() {
  flow_ended_ = true;
  EndResumeDialog();
  // The notice opens in front of the window, which steps back only then.
  RunNewerVersionNotice(language_id(), window(), [this] { HideWithShadow(); });
  HideWithShadow();
  ::EndDialog(window(), 1);
}

void MainWindow::OnSystemClose() {
  if (!progress_mode_) {
    ::EndDialog(window(), kSystemClose);
    return;
  }
  // Nothing is left to wait for: a failure is being shown, or the flow
  // has ended.
  if (flow_ended_ || failure_reported_.load() || pending_failure_.load()) {
    ::EndDialog(window(), 1);
    return;
  }
  if (CanCancel()) {
    AskToCancel(kSystemClose);
    return;
  }
  // The setup runs and stopping it could leave a half-installed browser:
  // the window goes now, and the process ends with the setup, its result
  // and report intact, without waiting for the browser's window.
  if (user_closed_) return;
  user_closed_ = true;
  LOG(INFO, "OnSystemClose") << "Closed while the setup runs; ending with the setup";
  HideWithShadow();
  if (installer_) installer_->LeaveWhenSetupEnds();
}

bool MainWindow::CanCancel() const {
  if (setup_started_) return false;
  // The elevated copy hides the button, from its own process, when its
  // setup starts.
  return !progress_close_button_ ||
         (::GetWindowLongPtrW(progress_close_button_->window(), GWL_STYLE) & WS_VISIBLE) != 0;
}

void MainWindow::AskToCancel(INT_PTR result) {
  if (!resume_dialog_ || resume_dialog_->IsOpen()) return;
  if (resume_dialog_->Run(window()) != IDC_SECOND_BUTTON) return;
  // The answer may come after the setup started or the flow ended.
  if (flow_ended_ || !CanCancel()) return;
  if (installer_) installer_->IncrementCancelCount();
  ::EndDialog(window(), result);
}

void MainWindow::EndResumeDialog() {
  if (resume_dialog_ && resume_dialog_->IsOpen()) ::EndDialog(resume_dialog_->window(), 1);
}

// Observer calls. Those of the installer thread only post; the window's
// thread does the work, so that no thread ever waits on the other while
// that one waits for it (the window waits for the installer when closing).

void MainWindow::SetProgress(float fraction) { SetProgressPercent(DownloadPercent(fraction)); }

void MainWindow::OnSlowDownload() {}

void MainWindow::SetTimeLeft(int, int) {}

void MainWindow::OnInstallFinished(int) {
  if (!install_clicked_.load()) return;
  if (IsWindowThread()) {
    flow_ended_ = true;
    EndResumeDialog();
    ::EndDialog(window(), 1);
  } else {
    PostInstallerEvent(kEventFinished, 0);
  }
}

void MainWindow::OnInstallFailed(int type) {
  pending_failure_.store(type);
  if (!install_clicked_.load()) return;
  if (IsWindowThread()) {
    ReportInstallFailure(type);
  } else {
    PostInstallerEvent(kEventFailed, type);
  }
}

HWND MainWindow::GetWindowHandle() { return observed_window_.load(); }

void MainWindow::SetProgressPercent(int percent) {
  if (const HWND window = observed_window_.load()) {
    ::PostMessageW(window, kProgressPercentMessage, static_cast<WPARAM>(percent), 0);
  }
}

void MainWindow::RemoveCancelButton() {
  if (IsWindowThread()) {
    OnSetupStarted();
  } else {
    PostInstallerEvent(kEventRemoveCancelButton, 0);
  }
}

void MainWindow::OnSetupStarted() {
  setup_started_ = true;
  DestroyCancelButton();
  // There is nothing left to cancel, so a question still open is
  // answered with Resume.
  EndResumeDialog();
}

void MainWindow::DestroyCancelButton() {
  progress_close_button_.reset();
  DestroyControls(window(), IDC_PROGRESS_CLOSE_BUTTON);
}

void MainWindow::PostInstallerEvent(InstallerEvent event, LPARAM value) {
  if (const HWND window = observed_window_.load()) {
    ::PostMessageW(window, kInstallerEventMessage, event, value);
  }
}

void MainWindow::OnInstallerEvent(WPARAM event, LPARAM value) {
  switch (event) {
    case kEventFinished:
      OnInstallFinished(1);
      break;
    case kEventFailed:
      OnInstallFailed(static_cast<int>(value));
      break;
    case kEventRemoveCancelButton:
      OnSetupStarted();
      break;
    default:
      break;
  }
}

void MainWindow::ReportInstallFailure(int type) {
  if (failure_reported_.exchange(true)) return;
  if (type != 0) {
    EndResumeDialog();
    const std::string download_page =
        brand_info_ ? BuildDownloadPageUrl(*brand_info_, ParamsOrEmpty(distrib_params_))
                    : std::string();
    // The dialog opens in front of the window, which steps back only then.
    RunInstallFailureDialog(type, language_id(), download_page, window(),
                            [this] { HideWithShadow(); });
    HideWithShadow();
  }
  ::EndDialog(window(), 1);
}

}  // namespace lite
