/*
 * Handles the main dialog's messages, painting, owner and custom drawing, commands and arrow keys.
 * The constructor works before any window exists: it registers the shared message names, reads
 * quick start and the elevation mode from the parameters, creates the installer, layout and theme,
 * and starts decoding the first screen's pictures. WM_INITDIALOG builds fonts and controls and
 * lays out one of the two screens. The first paint arms a timer whose handler adds the icons and
 * shadow and starts the installer's threads. The installer thread reports through posted messages,
 * and observed_window_ is only set between OnInitDialog and WM_DESTROY.
 */
#include "ui/main_window/main_window.h"

#include <utility>

#include "base/system_function.h"
#include "config/brand_info.h"
#include "install/installer.h"
#include "logging/log_record.h"
#include "process/installer_command_line.h"
#include "system/platform_queries.h"
#include "ui/controls/image_button.h"
#include "ui/controls/image_check_box.h"
#include "ui/controls/image_progress_bar.h"
#include "ui/controls/link_label.h"
#include "ui/dialogs/resume_dialog.h"
#include "ui/graphics/drawing.h"
#include "ui/graphics/link_markup_layout.h"
#include "ui/graphics/resource_ids.h"
#include "ui/graphics/resource_strings.h"
#include "ui/graphics/scale_factor.h"
#include "ui/graphics/text_metrics.h"
#include "ui/graphics/window_icons.h"
#include "ui/main_window/main_window_internal.h"
#include "ui/main_window/main_window_options.h"
#include "ui/main_window/main_window_shadow.h"
#include "ui/slides/slide_downloader.h"
#include "ui/slides/slideshow.h"

namespace lite {

using main_window_internal::kFirstFrameLatestMs;
using main_window_internal::kFirstFrameTimer;
using main_window_internal::kProgressTimer;
using main_window_internal::kBlack;
using main_window_internal::ParamsOrEmpty;

// A note is laid out into controls of one line each, as wide as their text
// measures: its pieces are drawn as one measured line each.
constexpr UINT kNotePieceFormat = DT_SINGLELINE;

// The elevated instance hides the cancel control by this id.
static_assert(IDC_PROGRESS_CLOSE_BUTTON == ElevatedProgressProxy::kCancelButtonId);
namespace {

// RegisterWindowMessageW gives every process the same number for the same name, so a sender and
// this window agree only when the name matches exactly.
constexpr wchar_t kImportProgressMessage[] = L"zelmar.lite.set_import_progress";
constexpr wchar_t kCloseWindowMessage[] = L"zelmar.lite.close_window";
constexpr wchar_t kInstallProgressMessage[] = L"zelmar.lite.set_install_progress";
constexpr wchar_t kHigherVersionMessage[] = L"zelmar.higher_version_exist";

// One keyboard hook per thread, and one window on it.
HHOOK g_keyboard_hook = nullptr;
// The window the keyboard hook passes keys to. It is set only when the hook was actually
// installed, and cleared by that window's destructor.
MainWindow* g_hook_window = nullptr;

}  // namespace

// The installer is created here, but its prefetch tasks and install thread start only in
// OnFirstFrameShown. window_thread_id_ is fixed in the initialiser list, before anything can ask
// IsWindowThread.
MainWindow::MainWindow(const BrandInfo* brand_info, const DistribParams* distrib_params,
                       bool install)
    : brand_info_(brand_info),
      distrib_params_(distrib_params),
      install_(install),
      window_thread_id_(::GetCurrentThreadId()) {
  resume_dialog_ = std::make_unique<ResumeDialog>(language_id());
  // These numbers are only known at run time, so HandleMessage compares against them after its
  // switch instead of using case labels.
  import_progress_message_ = ::RegisterWindowMessageW(kImportProgressMessage);
  close_window_message_ = ::RegisterWindowMessageW(kCloseWindowMessage);
  install_progress_message_ = ::RegisterWindowMessageW(kInstallProgressMessage);
  higher_version_message_ = ::RegisterWindowMessageW(kHigherVersionMessage);

  const DistribParams& params = ParamsOrEmpty(distrib_params_);
  quick_start_ = params.StartAtOnce();
  // Combines the parameters with the current process's command line. OnInitDialog treats mode 1 as
  // asking for an elevated restart.
  elevation_mode_ = params.GetElevationMode(InstallerCommandLine::ForCurrentProcess());

  if (install_) {
    installer_ = std::make_unique<Installer>(this, brand_info_, distrib_params_, false);
    installer_->set_scale_factor(ScaleFactor());
  }
  // Before the layout, which leaves out a box that could do nothing. It
  // must be known before the first paint: boxes that moved once the window
  // shows would jump under the user's pointer.
  can_make_default_ = !installer_ || installer_->CanMakeDefaultBrowser();

  // The parameter "ins" selects variant kA, and anything else selects kB. The same variant goes to
  // both the layout and the theme so that they agree.
  const VisualVariant variant = params.IsParamOne("ins") ? VisualVariant::kA : VisualVariant::kB;
  const bool mirra_prompt = brand_info_ && brand_info_->mirra_taskbar_shortcut_prompt();
  // The layout is shared: the theme is handed the same pointer, so both read one set of
  // rectangles.
  layout_ = std::make_shared<MainWindowLayout>(
      FirstScreenLayoutType(params, elevation_mode_, mirra_prompt, can_make_default_), variant);
  theme_ = std::make_unique<MainWindowTheme>(variant, brand_info_, layout_);

  // Queues both resolutions of the five first-screen pictures for decoding. FirstScreenPicture
  // later takes each one out, or decodes it itself when the preloader does not have it.
  for (const ImageIds& ids :
       {theme_->BackgroundImage(), theme_->FirstScreenLogoImages(), theme_->InstallButtonImages(),
        theme_->CloseButtonImages(), theme_->CheckBoxImages()}) {
    pictures_ahead_.Add(ids.normal, ids.high_resolution);
  }
  // Started only after every picture has been added.
  pictures_ahead_.Start();
}

MainWindow::~MainWindow() {
  // Only the window that installed the hook removes it. A second window on the same thread never
  // became g_hook_window, so it leaves the hook alone.
  if (g_hook_window == this) {
    ::UnhookWindowsHookEx(g_keyboard_hook);
    g_keyboard_hook = nullptr;
    g_hook_window = nullptr;
  }
  theme_.reset();
  layout_.reset();
  resume_dialog_.reset();
  background_image_ = ResourceBitmap();
  logo_image_ = ResourceBitmap();
  slideshow_.reset();
  slides_.reset();
  built_in_slide_ = ResourceBitmap();
  default_check_box_.reset();
  statistics_check_box_.reset();
  mirra_check_box_.reset();
  // taskbar_ is a raw COM pointer, so it is released by hand.
  if (taskbar_) {
    taskbar_->Release();
    taskbar_ = nullptr;
  }
  install_button_.reset();
  close_button_.reset();
  progress_close_button_.reset();
  privacy_link_.reset();
  licence_link_.reset();
  quick_start_link_.reset();
  progress_bar_.reset();
  // Stops and joins the installer thread, the last caller of the observer.
  installer_.reset();
  for (ScopedFont& font : fonts_) font.reset();
  Detach();
}

int MainWindow::DialogId() const { return IDD_MAIN_WINDOW; }

// Without brand info a fixed language id is used for every string.
uint32_t MainWindow::language_id() const { return brand_info_ ? brand_info_->language_id : 1033; }

std::wstring MainWindow::String(int string_id) const { return LoadUiString(string_id, language_id()); }

bool MainWindow::IsWindowThread() const { return ::GetCurrentThreadId() == window_thread_id_; }

// Returns true with *result set when the message is handled here. False hands the message to the
// default dialog handling.
bool MainWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                               LRESULT* result) {
  switch (message) {
    case WM_INITDIALOG:
      *result = OnInitDialog();
      return true;
    case WM_PAINT:
      OnPaint();
      *result = 0;
      return true;
    // Reports the background as erased. OnPaint fills the whole client area through its buffer, so
    // an erase beforehand would only flicker.
    case WM_ERASEBKGND:
      *result = 1;
      return true;
    // A null brush keeps the dialog manager from painting a background of its own under the
    // pictures.
    case WM_CTLCOLORDLG:
      *result = reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
      return true;
    case WM_DRAWITEM:
      // Controls that OnDrawItem does not know go on to default handling.
      if (!OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam))) return false;
      *result = TRUE;
      return true;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      // Only custom-draw notifications are taken. Every other WM_NOTIFY goes on unhandled.
      if (header->code != static_cast<UINT>(NM_CUSTOMDRAW)) return false;
      *result = OnCustomDraw(*reinterpret_cast<const NMCUSTOMDRAW*>(lparam));
      return true;
    }
    case WM_NCACTIVATE:
      // On activation (wparam nonzero) Install stops drawing its focus cue. TRUE lets the
      // activation itself proceed.
      if (wparam && install_button_) install_button_->set_show_focus(false);
      *result = TRUE;
      return true;
    case WM_COMMAND:
      // Only notification code 0 (button clicks and menu commands) is handled. Other notifications
      // from controls go on by default.
      if (HIWORD(wparam) != 0) return false;
      OnCommand(LOWORD(wparam));
      *result = 0;
      return true;
    case WM_SYSCOMMAND:
      // Screen saver, monitor power and the like take their default course.
      if ((wparam & 0xFFF0) != SC_CLOSE) return false;
      OnSystemClose();
      *result = 0;
      return true;
    case WM_TIMER:
      if (wparam == kFirstFrameTimer) {
        OnFirstFrameShown();
      } else if (wparam == kProgressTimer) {
        OnProgressTimer();
      } else {
        return false;
      }
      *result = 0;
      return true;
    // Posted by the installer thread, or by the elevated instance, which uses the same message
    // number.
    case kProgressPercentMessage:
      OnProgressPercent(static_cast<int>(wparam));
      *result = 0;
      return true;
    case kInstallerEventMessage:
      OnInstallerEvent(wparam, lparam);
      *result = 0;
      return true;
    case WM_DESTROY:
      // Late reports of the installer thread must not reach a handle that
      // may be reused.
      observed_window_.store(nullptr);
      // False lets the default destroy handling run as well.
      return false;
    default:
      break;
  }
  // The registered messages have no fixed numbers, so they are checked here, after the switch.
  if (message == install_progress_message_) {
    const int percent = InstallStagePercent(wparam);
    LOG(INFO, "OnInstallProgress") << "--> Installer > MainWindow::OnInstallProgress: " << percent;
    // A stage that maps to 0 percent leaves the bar where it is.
    if (percent != 0) SetProgressPercent(percent);
  } else if (message == import_progress_message_) {
    LOG(INFO, "OnImportProgress") << "--> Installer > MainWindow::OnImportProgress: "
                                  << static_cast<uint64_t>(wparam);
    SetProgressPercent(ImportPercent(wparam));
  } else if (message == close_window_message_) {
    OnCloseWindow();
  } else if (message == higher_version_message_) {
    OnHigherVersionExists();
  } else {
    return false;
  }
  *result = 0;
  return true;
}

// The order of steps matters. The handle is published before anything can post to it, fonts exist
// before anything measures text, the window is sized before the note is laid out in scaled
// rectangles, and the custom controls exist before either layout places them.
BOOL MainWindow::OnInitDialog() {
  const HWND window = this->window();
  // From here on the installer thread may post its reports to this handle.
  observed_window_.store(window);
  // Lets the four registered messages through when a process of lower integrity sends them.
  AllowRegisteredMessages();

  // The call may itself attempt the elevated restart. Here only a declined or failed restart is
  // logged.
  if (elevation_mode_ == 1 && ElevatedRestartDeclined()) {
    LOG(INFO, "OnInitDialog") << "Declined running the installer as admin";
  }

  background_image_ = FirstScreenPicture(theme_->BackgroundImage());
  logo_image_ = FirstScreenPicture(theme_->FirstScreenLogoImages());
  ::SetWindowTextW(window, String(400).c_str());
  SetItemText(IDC_INSTALL_BUTTON, String(405));
  SetItemText(IDC_DEFAULT_CHECK_BOX, String(theme_->DefaultCheckBoxStringId()));
  SetItemText(IDC_STATISTICS_CHECK_BOX, String(414));
  SetItemText(IDC_PRIVACY_LINK, String(417));
  SetItemText(IDC_TITLE, String(theme_->TitleStringId()));
  SetItemText(IDC_MIRRA_CHECK_BOX,
              String(ParamsOrEmpty(distrib_params_).UseAlternativeMirraWording() ? 416 : 415));

  // Fonts are numbered from 1, so font number n is stored at index n - 1, as font() reads it.
  for (int number = 1; number <= MainWindowTheme::kFontCount; ++number) {
    const FontSpec spec = theme_->Font(number);
    fonts_[number - 1] = CreateUiFont(spec.face, Scale(spec.size), FW_NORMAL, spec.underline);
  }

  // The window takes the size of the background picture.
  ResizeAndCenterWindow({background_image_.Width(), background_image_.Height()});

  CreateNoteControls(window, ScaleRect(layout_->LicenceNoteRect()), String(430), font(3),
                     LineHeight(font(3)), false, IDC_LICENCE_NOTE, IDC_LICENCE_LINK);
  CreateCustomControls();

  // Quick start skips the first screen and goes straight to the progress layout.
  if (quick_start_) {
    LayoutProgressDialog();
  } else {
    LayoutFirstScreen();
  }

  // The timer set after this call is a deadline. If no paint comes within kFirstFrameLatestMs,
  // OnFirstFrameShown still runs.
  InstallKeyboardHook();
  // Not yet: the dialog shows itself only once its loop runs dry.
  ::SetTimer(window, kFirstFrameTimer, kFirstFrameLatestMs, nullptr);
  // Quick start has put the focus on the progress bar; the dialog manager
  // would move it to the first tab stop, the note's link.
  return quick_start_ ? FALSE : TRUE;
}

// Reached from either the deadline timer or the short timer that the first paint sets. The flag
// turns any second arrival into a no-op, and the timer is killed first so it does not fire again.
void MainWindow::OnFirstFrameShown() {
  ::KillTimer(window(), kFirstFrameTimer);
  if (first_frame_shown_) return;
  first_frame_shown_ = true;
  LOG(INFO, "OnFirstFrameShown") << "First frame shown.";
  // Neither is in the window's pixels. The icons (the taskbar's and the
  // window switcher's) cost the first frame a tenth of its time; the shadow,
  // eight pictures and a layered window, a third. No shadow for a window a
  // failure has hidden.
  SetWindowIcons(window(), IDI_WINDOW);
  // Made once only, and never while the window is hidden.
  if (!shadow_ && ::IsWindowVisible(window())) shadow_ = CreateMainWindowShadow(window());
  // Without install there is no installer, so there are no threads to start.
  if (!installer_) return;
  installer_->StartPrefetchTasks();
  installer_->StartInstallThread();
}

// The filter depends on the Windows version. For example, 6.1 or any later major version takes the
// per-window Ex call, 6.0 takes the process-wide call, and 5.x needs neither.
void MainWindow::AllowRegisteredMessages() {
  const WindowsVersion version = Platform().GetWindowsVersion();
  const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
  const UINT messages[] = {import_progress_message_, close_window_message_,
                           install_progress_message_, higher_version_message_};
  if (version.major > 6 || (version.major == 6 && version.minor >= 1)) {
    const auto filter = LITE_SYSTEM_FUNCTION(user32, ChangeWindowMessageFilterEx);
    // Looked up at run time. If user32 lacks the function, no message is filtered.
    if (!filter) return;
    for (UINT message : messages) filter(window(), message, 1 /* MSGFLT_ALLOW */, nullptr);
  } else if (version.major == 6) {
    const auto filter = LITE_SYSTEM_FUNCTION(user32, ChangeWindowMessageFilter);
    if (!filter) return;
    for (UINT message : messages) filter(message, 1 /* MSGFLT_ADD */);
  }
}

bool MainWindow::ElevatedRestartDeclined() {
  // Short-circuit: RestartAsAdmin is attempted only when an installer exists and needs the
  // elevated restart.
  return installer_ && installer_->NeedStartThisProcessAsAdmin() && !installer_->RestartAsAdmin();
}

void MainWindow::OnPaint() {
  PAINTSTRUCT paint;
  const HDC dc = ::BeginPaint(window(), &paint);
  RECT client = {};
  ::GetClientRect(window(), &client);
  // Drawing happens in a buffer that is then copied to the screen in one step.
  PaintBuffered(dc, client, [this](HDC target, const RECT& rect) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // The progress screen draws the slideshow. The first screen copies the part of the background
    // matching the rectangle at 1:1.
    if (progress_mode_) {
      slideshow_->Draw(target, rect);
    } else {
      background_image_.DrawImage(target, rect.left, rect.top, width, height, rect.left,
                                  rect.top, width, height);
    }
    // The logo is stretched into its scaled layout rectangle on top of either screen.
    const RECT logo = ScaleRect(layout_->LogoRect());
    logo_image_.DrawImage(target, logo.left, logo.top, logo.right - logo.left,
                          logo.bottom - logo.top, 0, 0, logo_image_.Width(), logo_image_.Height());
  });
  ::EndPaint(window(), &paint);
  // After the first paint, the deadline timer is replaced (same id) by one that fires as soon as
  // the system allows, so OnFirstFrameShown runs once the frame is on screen.
  if (!first_frame_painted_) {
    first_frame_painted_ = true;
    ::SetTimer(window(), kFirstFrameTimer, USER_TIMER_MINIMUM, nullptr);
  }
}

bool MainWindow::OnDrawItem(const DRAWITEMSTRUCT& item) {
  switch (item.CtlID) {
    case IDC_TITLE:
    case IDC_LICENCE_NOTE:
    case IDC_PERCENT_LABEL: {
      const bool title = item.CtlID == IDC_TITLE;
      const bool percent = item.CtlID == IDC_PERCENT_LABEL;
      // The percent label sits on the built-in slide, so its background is taken from that slide.
      // The title and the note pieces sit on the first-screen background.
      const ResourceBitmap& background = percent ? built_in_slide_ : background_image_;
      DrawParentBackground(item.hDC, item.hwndItem, background, item.rcItem);
      // The title uses font 1, the title colour, full alpha and the theme's format. The percent
      // label uses black, full alpha and one line. Note pieces use the label colour and alpha and
      // one line.
      DrawAlphaText(item.hDC, item.rcItem, WindowText(item.hwndItem), title ? font(1) : font(3),
                    title ? theme_->TitleColour() : percent ? kBlack : theme_->LabelColour(),
                    title || percent ? 255 : theme_->LabelAlpha(),
                    title ? theme_->TitleFormat() : kNotePieceFormat);
      return true;
    }
    case IDC_DEFAULT_CHECK_BOX:
    case IDC_STATISTICS_CHECK_BOX:
    case IDC_MIRRA_CHECK_BOX:
      // Claimed as drawn even when the box object does not exist.
      if (ImageCheckBox* box = CheckBoxFor(item.CtlID)) box->OnDrawItem(item);
      return true;
    case IDC_PRIVACY_LINK:
      if (privacy_link_) privacy_link_->OnDrawItem(item);
      return true;
    case IDC_LICENCE_LINK:
      if (licence_link_) licence_link_->OnDrawItem(item);
      return true;
    case IDC_QUICK_START_LINK:
      if (quick_start_link_) quick_start_link_->OnDrawItem(item);
      return true;
    case IDC_QUICK_START_NOTE: {
      // Children are not composited over the parent everywhere: the
      // slide's pixels go under the text first.
      DrawParentBackground(item.hDC, item.hwndItem, built_in_slide_, item.rcItem);
      // Font 7 is selected for the text and the previous font is restored afterwards.
      const HGDIOBJ previous = ::SelectObject(item.hDC, font(7));
      ::SetBkMode(item.hDC, TRANSPARENT);
      ::SetTextColor(item.hDC, kBlack);
      DrawLineAsMeasured(item.hDC, WindowText(item.hwndItem));
      ::SelectObject(item.hDC, previous);
      return true;
    }
    default:
      return false;
  }
}

LRESULT MainWindow::OnCustomDraw(const NMCUSTOMDRAW& draw) {
  switch (draw.hdr.idFrom) {
    case IDC_INSTALL_BUTTON:
    case IDC_CLOSE_BUTTON: {
      ImageButton* button =
          draw.hdr.idFrom == IDC_INSTALL_BUTTON ? install_button_.get() : close_button_.get();
      if (!button) return 0;
      // Focus drawing is switched on when the system reports keyboard cues. For Install,
      // WM_NCACTIVATE switches it off again.
      if ((draw.uItemState & CDIS_SHOWKEYBOARDCUES) && !(draw.uItemState & CDIS_FOCUS)) {
        button->set_show_focus(true);
      }
      button->OnCustomDraw(draw, draw.hdr.idFrom == IDC_INSTALL_BUTTON ? 2 : 0);
      return CDRF_SKIPDEFAULT;
    }
    case IDC_PROGRESS_CLOSE_BUTTON:
      if (!progress_close_button_) return 0;
      // The progress close button asks its own window whether focus cues show, on every paint.
      progress_close_button_->set_show_focus(ImageButton::FocusCuesShown(draw.hdr.hwndFrom));
      progress_close_button_->OnCustomDraw(draw, 2);
      return CDRF_SKIPDEFAULT;
    case IDC_DEFAULT_CHECK_BOX:
    case IDC_STATISTICS_CHECK_BOX:
    case IDC_MIRRA_CHECK_BOX: {
      ImageCheckBox* box = CheckBoxFor(static_cast<int>(draw.hdr.idFrom));
      // A box that does not draw itself leaves the paint to the default.
      return box && box->OnCustomDraw(draw) ? CDRF_SKIPDEFAULT : 0;
    }
    default:
      return 0;
  }
}

void MainWindow::OnCommand(int id) {
  switch (id) {
    case IDC_INSTALL_BUTTON:
      OnInstallClicked();
      break;
    case IDC_CLOSE_BUTTON:
      // The cancel count is raised before the dialog ends, and the click event is sent after.
      if (installer_) installer_->IncrementCancelCount();
      ::EndDialog(window(), kClosedOnFirstScreen);
      if (installer_) installer_->SendButtonClickedEvent("cancel");
      break;
    case IDCANCEL:
      // IDCANCEL only reports the click. The window stays open.
      if (installer_) installer_->SendButtonClickedEvent("cancel");
      break;
    case IDC_PROGRESS_CLOSE_BUTTON:
      // The Resume dialog decides, and the window ends only while the installation can still be
      // cancelled.
      AskToCancel(kCancelledOnProgressScreen);
      break;
    case IDC_PRIVACY_LINK:
    case IDC_LICENCE_LINK:
    case IDC_QUICK_START_LINK:
      OnLinkClicked(id);
      break;
    case IDC_DEFAULT_CHECK_BOX:
    case IDC_STATISTICS_CHECK_BOX:
    case IDC_MIRRA_CHECK_BOX:
      OnCheckBoxClicked(id);
      break;
    default:
      break;
  }
}

// One hook per thread: a later call returns at once. If the hook cannot be set, g_hook_window
// stays null and no keys are routed.
void MainWindow::InstallKeyboardHook() {
  if (g_keyboard_hook) return;
  g_keyboard_hook =
      ::SetWindowsHookExW(WH_KEYBOARD, &MainWindow::KeyboardHook, nullptr, ::GetCurrentThreadId());
  if (g_keyboard_hook) g_hook_window = this;
}

// static
LRESULT CALLBACK MainWindow::KeyboardHook(int code, WPARAM wparam, LPARAM lparam) {
  // The next hook is always called first, so other hooks see every key, even one this hook
  // swallows.
  const LRESULT next = ::CallNextHookEx(g_keyboard_hook, code, wparam, lparam);
  // Key presses only (bit 31 clear). A move made here swallows the press:
  // the dialog manager would otherwise move the focus again, along its
  // group, before the key's release arrives.
  const bool press = (static_cast<uint32_t>(lparam) & 0x80000000u) == 0;
  // Returning 1 swallows the key press when OnHookKey moved the focus.
  if (code == HC_ACTION && press && g_hook_window && g_hook_window->OnHookKey(wparam)) return 1;
  return next;
}

// For example, Left or Up on Install moves to the licence link, and Right or Down on the link
// moves to Install. Any other key or focus returns false, and the key goes on.
bool MainWindow::OnHookKey(WPARAM key) {
  const HWND focus = ::GetFocus();
  if (!focus) return false;
  const HWND install = ::GetDlgItem(window(), IDC_INSTALL_BUTTON);
  const HWND licence = ::GetDlgItem(window(), IDC_LICENCE_LINK);
  if ((key == VK_LEFT || key == VK_UP) && focus == install && licence) {
    ::SetFocus(licence);
    return true;
  }
  if ((key == VK_RIGHT || key == VK_DOWN) && focus == licence && install) {
    ::SetFocus(install);
    return true;
  }
  return false;
}

}  // namespace lite
