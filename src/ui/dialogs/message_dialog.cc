/*
 * A modal message dialog drawn from a background picture that carries its own shadow borders. On
 * WM_INITDIALOG it sets the caption and runs InitializeContent: subclasses load texts and pictures
 * in LoadContent, the window takes the picture's size less the borders and is centred, the two
 * image buttons are made and placed, the texts are placed, and a ShadowWindow shows the borders
 * outside the window. RunOver can add a callback that runs once after the dialog shows; the base
 * button handlers end the dialog with the button's id.
 */
#include "ui/dialogs/message_dialog.h"

#include <utility>

#include "ui/controls/image_button.h"
#include "ui/controls/shadow_window.h"
#include "ui/graphics/drawing.h"
#include "ui/graphics/resource_ids.h"
#include "ui/graphics/resource_strings.h"
#include "ui/graphics/scale_factor.h"

namespace lite {
namespace {

constexpr COLORREF kTextColour = RGB(70, 70, 70);
constexpr int kButtonFont = 0;
constexpr int kHeadingFont = 1;
constexpr int kBodyFont = 2;
// Indexed by kButtonFont, kHeadingFont and kBodyFont, as unscaled sizes passed through Scale.
constexpr int kFontSizes[] = {14, 16, 13};
constexpr int kFocusInset = 2;

// The shadow borders drawn into the background picture around the body.
constexpr int kShadowLeft = 7;
constexpr int kShadowTop = 4;
constexpr int kShadowRight = 6;
constexpr int kShadowBottom = 8;

constexpr DialogTextLayout kTextLayout = {40, 30, 30, 20, 20, 30};

// Posted to itself from WM_INITDIALOG: it arrives once the dialog shows.
constexpr UINT kShownMessage = WM_APP + 1;
// The installation's caption: the taskbar button's and a screen reader's
// name for the dialog.
constexpr int kIdsCaption = 444;

RECT ClientRect(HWND window) {
  RECT rect = {};
  ::GetClientRect(window, &rect);
  return rect;
}

void PlaceControl(HWND control, int x, int y, int width, int height) {
  ::SetWindowPos(control, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

MessageDialog::MessageDialog(uint32_t language_id) : language_id_(language_id) {
  for (int i = 0; i < 3; ++i) {
    // Made before the window exists; OnCtlColorStatic, the buttons and PlaceTexts all use them.
    fonts_[i] = CreateUiFont(L"Arial", Scale(kFontSizes[i]), FW_NORMAL, false);
  }
}

// The members go in the reverse of their order: shadow, fonts, buttons,
// background; the base then detaches.
MessageDialog::~MessageDialog() = default;

bool MessageDialog::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                  LRESULT* result) {
  switch (message) {
    case WM_PAINT:
      *result = OnPaint();
      return true;
    case WM_ERASEBKGND:
      *result = OnEraseBackground();
      return true;
    case WM_INITDIALOG:
      *result = OnInitDialog();
      return true;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      // Only custom draw is handled; any other notification goes on to the default procedure.
      if (header->code != NM_CUSTOMDRAW) return false;
      *result = OnCustomDraw(*reinterpret_cast<const NMCUSTOMDRAW*>(lparam));
      return true;
    }
    case WM_COMMAND:
      // The whole wParam: a button's focus notifications (BS_NOTIFY) and
      // Escape's IDCANCEL are not clicks, and must not end the dialog.
      if (wparam == IDC_FIRST_BUTTON) {
        OnFirstButton();
      } else if (wparam == IDC_SECOND_BUTTON) {
        OnSecondButton();
      } else {
        return false;
      }
      *result = 0;
      return true;
    case kShownMessage: {
      // Moved out and cleared before the call, so a second kShownMessage finds nothing to run.
      const std::function<void()> once_shown = std::move(once_shown_);
      once_shown_ = nullptr;
      if (once_shown) once_shown();
      *result = 0;
      return true;
    }
    case WM_CTLCOLORSTATIC:
      *result = reinterpret_cast<LRESULT>(
          OnCtlColorStatic(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam)));
      return true;
    default:
      return false;
  }
}

int MessageDialog::DialogId() const {
  return IDD_MESSAGE_DIALOG;
}

void MessageDialog::OnFirstButton() {
  ::EndDialog(window(), IDC_FIRST_BUTTON);
}

void MessageDialog::OnSecondButton() {
  ::EndDialog(window(), IDC_SECOND_BUTTON);
}

INT_PTR MessageDialog::RunOver(HWND owner, std::function<void()> once_shown) {
  once_shown_ = std::move(once_shown);
  return RunModal(owner);
}

BOOL MessageDialog::OnInitDialog() {
  ::SetWindowTextW(window(), LoadUiString(kIdsCaption, language_id_).c_str());
  InitializeContent();
  if (once_shown_) ::PostMessageW(window(), kShownMessage, 0, 0);
  return TRUE;
}

LRESULT MessageDialog::OnEraseBackground() {
  // Nonzero reports the background erased: WM_PAINT copies the picture over the whole client area,
  // so no erase is needed.
  return 1;
}

HBRUSH MessageDialog::OnCtlColorStatic(HDC dc, HWND control) {
  const int id = ::GetDlgCtrlID(control);
  if (id == IDC_BODY || id == IDC_TITLE) {
    ::SelectObject(dc, fonts_[id == IDC_BODY ? kBodyFont : kHeadingFont].get());
    ::SetTextColor(dc, kTextColour);
  }
  ::SetBkMode(dc, TRANSPARENT);
  return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

LRESULT MessageDialog::OnPaint() {
  PaintBackground();
  return 0;
}

LRESULT MessageDialog::OnCustomDraw(const NMCUSTOMDRAW& draw) {
  ImageButton* button = nullptr;
  if (draw.hdr.idFrom == IDC_FIRST_BUTTON) {
    button = first_button_.get();
  } else if (draw.hdr.idFrom == IDC_SECOND_BUTTON) {
    button = second_button_.get();
  }
  // 0 is CDRF_DODEFAULT: other controls draw themselves.
  if (!button) return 0;
  // A keyboard user sees where the focus is; a mouse user gets no frame.
  button->set_show_focus(ImageButton::FocusCuesShown(draw.hdr.hwndFrom));
  button->OnCustomDraw(draw, kFocusInset);
  // The button has drawn everything; the system draws nothing more.
  return CDRF_SKIPDEFAULT;
}

void MessageDialog::InitializeContent() {
  // Order matters: the picture from LoadContent sizes the window, the buttons' sizes place the
  // texts, and the shadow reads the window rect once, so it comes last, after the window is
  // centred.
  LoadContent();
  ResizeToImage();
  CreateButtons();
  // The template's third button has no place in any variant: left visible
  // at no size, Tab would walk onto it.
  HideControl(IDC_UNUSED_BUTTON);
  LayoutButtons();
  LayoutTexts();
  CreateShadow();
}

void MessageDialog::LoadContent() {
  background_.LoadScaled(IDR_DIALOG_BACKGROUND, 0);
}

void MessageDialog::ResizeToImage() {
  // E.g. a 400 by 250 picture at scale 1 gives 400 - 7 - 6 = 387 by 250 - 4 - 8 = 238.
  const int width = background_.Width() - Scale(kShadowLeft) - Scale(kShadowRight);
  const int height = background_.Height() - Scale(kShadowTop) - Scale(kShadowBottom);
  ::SetWindowPos(window(), nullptr, 0, 0, width, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CenterWindow();
}

void MessageDialog::LayoutButtons() {
  const RECT client = ClientRect(window());
  const SIZE first = first_button_->Size();
  const SIZE second = second_button_->Size();
  // Both buttons share the first button's row, 20 above the bottom.
  const int y = client.bottom - Scale(20) - first.cy;
  // The last 10 is not scaled: the buttons end a little further right at
  // larger scales.
  const int x = button_mode_ == kButtonsAtRight
                    ? client.right - first.cx - second.cx - Scale(30) - 10
                    : Scale(40);
  // At scale 1, a 387-wide client and two 100-wide buttons put the first at 387 - 200 - 30 - 10 =
  // 147 in right mode, and the second 10 after it, at 257.
  PlaceControl(first_button_->window(), x, y, first.cx, first.cy);
  PlaceControl(second_button_->window(), x + first.cx + Scale(10), y, second.cx, second.cy);
}

void MessageDialog::SetButtonMode(int mode) {
  button_mode_ = mode;
}

void MessageDialog::LayoutTexts() {
  PlaceTexts(kTextLayout);
}

void MessageDialog::PaintBackground() {
  PAINTSTRUCT paint = {};
  const HDC dc = ::BeginPaint(window(), &paint);
  if (dc) {
    const RECT client = ClientRect(window());
    // The source is offset by the left and top shadow borders, so the client's corner shows the
    // picture's body, not its shadow.
    background_.DrawImage(dc, 0, 0, client.right, client.bottom, Scale(kShadowLeft),
                          Scale(kShadowTop), client.right, client.bottom);
  }
  ::EndPaint(window(), &paint);
}

void MessageDialog::CreateButtons() {
  const HFONT font = fonts_[kButtonFont].get();
  first_button_ = std::make_unique<ImageButton>(
      IDR_DIALOG_FIRST_BUTTON, 0, kTextColour, font, ::GetDlgItem(window(), IDC_FIRST_BUTTON),
      background_, Scale(kShadowLeft), Scale(kShadowTop));
  second_button_ = std::make_unique<ImageButton>(
      IDR_DIALOG_SECOND_BUTTON, 0, kTextColour, font, ::GetDlgItem(window(), IDC_SECOND_BUTTON),
      background_, Scale(kShadowLeft), Scale(kShadowTop));
}

void MessageDialog::CreateShadow() {
  // The old shadow window goes before the new one is made, so two never overlap.
  shadow_.reset();
  shadow_ = std::make_unique<ShadowWindow>(
      window(), background_,
      ShadowMargins{Scale(kShadowLeft), Scale(kShadowTop), Scale(kShadowRight),
                    Scale(kShadowBottom)});
}

void MessageDialog::PlaceTexts(const DialogTextLayout& layout) {
  const RECT client = ClientRect(window());
  const int left = Scale(layout.left);
  const int right = client.right - Scale(layout.top_and_right);
  // The body ends the bottom margin plus a button height above the client's bottom and is height_a
  // plus height_b high; the heading fills from the top margin down to the body.
  const int body_bottom = client.bottom - Scale(layout.bottom) - first_button_->Size().cy;
  const int body_top = body_bottom - Scale(layout.height_b) - Scale(layout.height_a);
  const int heading_top = Scale(layout.top_and_right);
  const HWND body = ::GetDlgItem(window(), IDC_BODY);
  const HWND heading = ::GetDlgItem(window(), IDC_TITLE);
  PlaceControl(body, left, body_top, right - left, body_bottom - body_top);
  PlaceControl(heading, left, heading_top, right - left, body_top - heading_top);
  // The fonts chosen in WM_CTLCOLORSTATIC only hold where the static
  // selects its own font before asking; some systems select it after,
  // so each text also gets its font as its own.
  ::SendMessageW(body, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_[kBodyFont].get()), FALSE);
  ::SendMessageW(heading, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_[kHeadingFont].get()), FALSE);
}

void MessageDialog::LayoutCentredSecondButton() {
  // Called non-virtually for the row's y, whatever a subclass's LayoutButtons does.
  MessageDialog::LayoutButtons();
  HideControl(IDC_FIRST_BUTTON);
  const HWND second = second_button_->window();
  const RECT client = ClientRect(window());
  const SIZE size = second_button_->Size();
  const POINT position = PositionInParent(second);
  // Centred across the client width: e.g. a 387-wide client and a 100-wide button give x = 143.
  PlaceControl(second, (client.right - client.left - size.cx) / 2, position.y, size.cx, size.cy);
}

void MessageDialog::HideControl(int control_id) {
  ::ShowWindow(::GetDlgItem(window(), control_id), SW_HIDE);
}

void MessageDialog::SetText(int control_id, int string_id) {
  // In the dialog's language; a missing string leaves the control empty.
  SetItemTextFromString(control_id, string_id, language_id_);
}

}  // namespace lite
