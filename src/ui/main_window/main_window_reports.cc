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
  HideWithShadow();
  EndResumeDialog();
  RunNewerVersionNotice(language_id());
  ::EndDialog(window(), 1);
}

void MainWindow::OnSystemClose() {
  if (!progress_mode_) {
    ::EndDialog(window(), kSystemClose);
    return;
  }
  // On the progress screen closing asks first, as the close button does,
  // and only while the installation can still be cancelled: the elevated
  // instance hides the button once its setup runs.
  if (progress_close_button_ && ::IsWindowVisible(progress_close_button_->window())) {
    AskToCancel(kSystemClose);
  }
}

void MainWindow::AskToCancel(INT_PTR result) {
  if (!resume_dialog_ || resume_dialog_->IsOpen()) return;
  if (resume_dialog_->Run() != IDC_SECOND_BUTTON) return;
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
  if (!IsWindowThread()) {
    PostInstallerEvent(kEventRemoveCancelButton, 0);
    return;
  }
  progress_close_button_.reset();
  DestroyControls(window(), IDC_PROGRESS_CLOSE_BUTTON);
  // The setup runs: there is nothing left to cancel, so a question still
  // open is answered with Resume.
  EndResumeDialog();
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
      RemoveCancelButton();
      break;
    default:
      break;
  }
}

void MainWindow::ReportInstallFailure(int type) {
  if (failure_reported_.exchange(true)) return;
  if (type != 0) {
    HideWithShadow();
    EndResumeDialog();
    const std::string download_page =
        brand_info_ ? BuildDownloadPageUrl(*brand_info_, ParamsOrEmpty(distrib_params_))
                    : std::string();
    RunInstallFailureDialog(type, language_id(), download_page);
  }
  ::EndDialog(window(), 1);
}

}  // namespace lite
