/*
 * Paints a push button in the pre-erase stage of custom draw. It draws the part of the parent's
 * picture that the button covers, then one frame of a horizontal three-frame strip chosen from the
 * item state, then the centred text and, if asked, a focus rectangle.
 */
#include "ui/controls/image_button.h"

#include <string>

#include "base/scoped_gdi.h"
#include "ui/graphics/drawing.h"

namespace lite {

constexpr int kFrameCount = 3;

// Pressed wins over hot: an item that is both selected and hot gets frame 2.
int ButtonFrame(UINT item_state) {
  if (item_state & CDIS_SELECTED) return 2;
  if (item_state & CDIS_HOT) return 1;
  return 0;
}

ImageButton::ImageButton(int image_id, int high_resolution_image_id, COLORREF text_colour,
                         HFONT font, HWND button, const ResourceBitmap& background,
                         int background_x, int background_y)
    : ImageButton(ResourceBitmap::Scaled(image_id, high_resolution_image_id), text_colour, font,
                  button, background, background_x, background_y) {}

ImageButton::ImageButton(const ResourceBitmap& face, COLORREF text_colour, HFONT font,
                         HWND button, const ResourceBitmap& background, int background_x,
                         int background_y)
    : window_(button),
      text_colour_(text_colour),
      font_(font),
      background_(background),
      background_offset_{background_x, background_y},
      accessible_(button),
      face_(face) {}

ImageButton::~ImageButton() = default;

// static
bool ImageButton::FocusCuesShown(HWND control) {
  return (::SendMessageW(control, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0;
}

SIZE ImageButton::Size() const {
  // A 270x40 strip gives a 90x40 button.
  return SIZE{face_.Width() / kFrameCount, face_.Height()};
}

void ImageButton::SetTextLayout(const RECT& insets, POINT pressed_offset) {
  text_insets_ = insets;
  pressed_offset_ = pressed_offset;
}

void ImageButton::DrawBackground(HDC dc, const NMCUSTOMDRAW& draw) {
  DrawParentBackground(dc, window_, background_, draw.rc, background_offset_);
  DrawFace(dc, draw);
}

void ImageButton::DrawFace(HDC dc, const NMCUSTOMDRAW& draw) {
  const SIZE frame = Size();
  // The frame's source x is its index times the frame width: hot in a 90-wide strip starts at x
  // 90.
  face_.DrawImage(dc, 0, 0, frame.cx, frame.cy, ButtonFrame(draw.uItemState) * frame.cx, 0,
                  frame.cx, frame.cy);
}

void ImageButton::OnCustomDraw(const NMCUSTOMDRAW& draw, int focus_inset) {
  // Every other stage is left untouched, so the whole button is painted here at once.
  if (draw.dwDrawStage != CDDS_PREERASE) return;
  DrawBackground(draw.hdc, draw);
  const std::wstring text = WindowText(window_);
  if (!text.empty()) {
    RECT rect = {draw.rc.left + text_insets_.left, draw.rc.top + text_insets_.top,
                 draw.rc.right - text_insets_.right, draw.rc.bottom - text_insets_.bottom};
    // While pressed the text shifts by pressed_offset_, for example {1, 1} one pixel right and
    // down.
    if (draw.uItemState & CDIS_SELECTED) {
      ::OffsetRect(&rect, pressed_offset_.x, pressed_offset_.y);
    }
    ::SetBkMode(draw.hdc, TRANSPARENT);
    ::SetTextColor(draw.hdc, text_colour_);
    ScopedSelectObject select_font(draw.hdc, font_);
    ::DrawTextW(draw.hdc, text.c_str(), -1, &rect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  // Drawn only when both the item has focus and the parent has turned focus cues on.
  if ((draw.uItemState & CDIS_FOCUS) && show_focus_) {
    RECT focus = draw.rc;
    ::InflateRect(&focus, -focus_inset, -focus_inset);
    ::DrawFocusRect(draw.hdc, &focus);
  }
}

}  // namespace lite
