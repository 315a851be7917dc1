#include "ui/main_window/main_window.h"

#include <oleacc.h>

#include "base/string_conversion.h"
#include "install/installer.h"
#include "logging/log_record.h"
#include "process/installer_command_line.h"
#include "ui/controls/image_button.h"
#include "ui/controls/image_check_box.h"
#include "ui/controls/image_progress_bar.h"
#include "ui/controls/link_label.h"
#include "ui/graphics/link_markup.h"
#include "ui/graphics/link_markup_layout.h"
#include "ui/graphics/resource_ids.h"
#include "ui/graphics/scale_factor.h"
#include "ui/graphics/text_metrics.h"
#include "ui/main_window/built_in_slide.h"
#include "ui/main_window/main_window_internal.h"
#include "ui/main_window/main_window_options.h"
#include "ui/slides/slide_downloader.h"
#include "ui/slides/slide_folder_url.h"
#include "ui/slides/slideshow.h"

namespace lite {

using main_window_internal::kProgressTimerPeriodMs;
using main_window_internal::kProgressTimer;
using main_window_internal::kBlack;
using main_window_internal::ParamsOrEmpty;
using main_window_internal::PlaceControl;
using main_window_internal::DestroyControls;

void MainWindow::LayoutProgressDialog() {
  CheckBoxStates boxes;
  boxes.make_default = default_check_box_ && default_check_box_->IsChecked();
  boxes.send_statistics = statistics_check_box_ && statistics_check_box_->IsChecked();
  boxes.mirra_shortcut = !mirra_check_box_ || mirra_check_box_->IsChecked();
  const InstallOptions options = ResolveInstallOptions(ParamsOrEmpty(distrib_params_), boxes);
  if (installer_) {
    installer_->SetMakeDefault(options.make_default);
    installer_->set_send_statistics(options.send_statistics);
    installer_->set_create_mirra_shortcut(options.mirra_shortcut);
    if (options.set_disable_mirra) installer_->set_disable_mirra_logic(options.disable_mirra);
  }
  ::SetFocus(window());
  SwitchToProgressMode();

  // From here on the flow's reports end the window, in quick start too,
  // which has no Install click. Set before the pending failure is read: a
  // failure stored meanwhile is then reported by one side or the other.
  install_clicked_.store(true);
  if (const int pending = pending_failure_.load()) {
    OnInstallFailed(pending);
    return;
  }
  if (elevation_mode_ == 0 && ElevatedRestartDeclined()) {
    LOG(INFO, "LayoutProgressDialog") << "Declined running the installer as admin";
  }
  LayoutProgressControls();
  ::SetFocus(progress_bar_->window());
  if (installer_) installer_->StartInstallation();
  progress_mode_ = true;
  // The download runs behind the first screen: the bar starts where it
  // has got to, not at 0 until the next report.
  if (last_percent_) OnProgressPercent(last_percent_);
}

void MainWindow::SwitchToProgressMode() {
  const HWND window = this->window();
  if (SUCCEEDED(::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_ALL, IID_ITaskbarList3,
                                   reinterpret_cast<void**>(&taskbar_)))) {
    // Nothing else may be called before HrInit succeeds.
    if (SUCCEEDED(taskbar_->HrInit())) {
      taskbar_->SetProgressState(window, TBPF_NORMAL);
      taskbar_->SetProgressValue(window, 0, 100);
    } else {
      taskbar_->Release();
      taskbar_ = nullptr;
    }
  } else {
    taskbar_ = nullptr;
  }
  built_in_slide_ = ComposeBuiltInSlide(*theme_, font(5), font(6), font(1),
                                        theme_->SlidePictureDivisor());
  if (quick_start_) {
    quick_start_note_visible_ = true;
    CreateNoteControls(window, ScaleRect(layout_->QuickStartNoteRect()), String(430), font(7),
                       LineHeight(font(3)), true, IDC_QUICK_START_NOTE, IDC_QUICK_START_LINK);
  }

  progress_bar_ = std::make_unique<ImageProgressBar>(::GetDlgItem(window, IDC_PROGRESS_BAR));
  progress_bar_->accessible().SetAccessibleInfo(ROLE_SYSTEM_PROGRESSBAR, std::wstring(),
                                                std::wstring());
  const ImageIds filled = theme_->ProgressFilledImages();
  const ImageIds empty = theme_->ProgressEmptyImages();
  progress_bar_->SetImages(filled.normal, filled.high_resolution, empty.normal,
                           empty.high_resolution, &built_in_slide_);
  PlaceControl(progress_bar_->window(), ScaleRect(layout_->ProgressBarRect()), SWP_NOREDRAW);
  // Shown with the first percent: empty, it would show as a blank box
  // beside the bar.
  const HWND label = ::GetDlgItem(window, IDC_PERCENT_LABEL);
  ::ShowWindow(label, SW_HIDE);
  PlaceControl(label, ScaleRect(layout_->PercentLabelRect()), SWP_NOREDRAW);

  const HWND close = ::GetDlgItem(window, IDC_PROGRESS_CLOSE_BUTTON);
  if (close) {
    ::SetWindowLongPtrW(close, GWL_STYLE, ::GetWindowLongPtrW(close, GWL_STYLE) | WS_VISIBLE);
    // Over the slides' top band, white in every slide.
    progress_close_button_ = std::make_unique<ImageButton>(IDR_PROGRESS_CLOSE_BUTTON, 0, kBlack,
                                                           nullptr, close, built_in_slide_, 0, 0);
    progress_close_button_->accessible().SetAccessibleInfo(ROLE_SYSTEM_PUSHBUTTON, String(408),
                                                           std::wstring());
  }
  if (quick_start_) {
    // Over the built-in slide, which is what lies under the note for as
    // long as it shows (it goes when the slide changes).
    quick_start_link_ =
        std::make_unique<LinkLabel>(::GetDlgItem(window, IDC_QUICK_START_LINK), kBlack,
                                    theme_->TitleAlpha(), font(8), built_in_slide_,
                                    DT_SINGLELINE);
    quick_start_link_->accessible().SetAccessibleInfo(
        ROLE_SYSTEM_LINK, RemoveParentheses(String(430)), std::wstring());
  }
  StartSlides();
}

void MainWindow::LayoutProgressControls() {
  const HWND window = this->window();
  // The objects go before their windows, so that none outlives its window.
  install_button_.reset();
  close_button_.reset();
  default_check_box_.reset();
  statistics_check_box_.reset();
  mirra_check_box_.reset();
  privacy_link_.reset();
  licence_link_.reset();
  for (int id : {IDC_INSTALL_BUTTON, IDC_CLOSE_BUTTON, IDC_TITLE, IDC_LICENCE_LINK,
                 IDC_DEFAULT_CHECK_BOX, IDC_STATISTICS_CHECK_BOX, IDC_MIRRA_CHECK_BOX,
                 IDC_PRIVACY_LINK, IDC_LICENCE_NOTE}) {
    DestroyControls(window, id);
  }

  if (ParamsOrEmpty(distrib_params_).IsParamOne("cancel") && progress_close_button_) {
    const RECT close_rect = ScaleRect(layout_->CloseButtonRect());
    const SIZE close_size = progress_close_button_->Size();
    PlaceControl(progress_close_button_->window(),
                 RECT{close_rect.left, close_rect.top, close_rect.left + close_size.cx,
                      close_rect.top + close_size.cy});
  } else {
    DestroyCancelButton();
  }

  ::ShowWindow(progress_bar_->window(), SW_SHOWNA);
  progress_bar_->SetRange(0, 100);
  progress_bar_->SetPosition(0);
  const ImageIds logo = theme_->ProgressScreenLogoImages();
  logo_image_.LoadScaled(logo.normal, logo.high_resolution);
  ::SetTimer(window, kProgressTimer, kProgressTimerPeriodMs, nullptr);
}

void MainWindow::StartSlides() {
  const std::string folder =
      brand_info_ ? GetSlideFolderUrl(*brand_info_, ParamsOrEmpty(distrib_params_)) : std::string();
  slides_ = std::make_unique<SlideDownloader>(built_in_slide_, UTF8ToWide(folder));
  slideshow_ = std::make_unique<Slideshow>(slides_.get(), SIZE{Scale(728), Scale(400)},
                                           theme_->Brush(), 1);
#if defined(LITE_TEST_HOOKS)
  // The end-to-end tests check the walk through the slides, not how fast
  // an emulated, loaded machine downloads them within a slide's ten seconds.
  slides_wait_for_downloads_for_testing_ =
      InstallerCommandLine::ForCurrentProcess().HasSwitch("test-slides-wait-for-downloads");
#endif
}

void MainWindow::OnProgressTimer() {
  if (!setup_started_ && !CanCancel()) OnSetupStarted();
  if (quick_start_note_visible_ && slideshow_->HasMovedOn()) {
    quick_start_link_.reset();
    DestroyControls(window(), IDC_QUICK_START_NOTE);
    DestroyControls(window(), IDC_QUICK_START_LINK);
    quick_start_note_visible_ = false;
  }
#if defined(LITE_TEST_HOOKS)
  // Held only where it would move on: the first slide is still reported.
  if (slides_wait_for_downloads_for_testing_ && slideshow_->current().IsExpired() &&
      slides_->running()) {
    return;
  }
#endif
  if (slideshow_->Advance()) ::InvalidateRect(window(), nullptr, FALSE);
}

void MainWindow::OnProgressPercent(int percent) {
  if (!progress_mode_) {
    last_percent_ = percent;
    return;
  }
  if (percent == progress_bar_->Position()) return;
  progress_bar_->SetPosition(percent);
  SetItemText(IDC_PERCENT_LABEL, NumberToWide(percent) + L"%");
  ::ShowWindow(::GetDlgItem(window(), IDC_PERCENT_LABEL), SW_SHOWNA);
  const RECT label = ScaleRect(layout_->PercentLabelRect());
  ::InvalidateRect(window(), &label, TRUE);
  if (taskbar_) taskbar_->SetProgressValue(window(), percent, 100);
}

}  // namespace lite
