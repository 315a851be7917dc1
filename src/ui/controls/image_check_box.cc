/*
 * Paints a check box from a six-frame strip (normal, hot and pressed, then the same three checked)
 * over the parent's picture, with a word-wrapped label to the right of the box. With visual styles
 * it paints in custom draw and reads the button's own check. Without them it makes the window
 * owner-drawn, keeps the checked state itself (flipped by Toggle), and reports that state through
 * an AccessibleControl.
 */
#include "ui/controls/image_check_box.h"

#include <algorithm>
#include <string>

#include "base/scoped_gdi.h"
#include "ui/controls/app_theme.h"
#include "ui/graphics/drawing.h"

namespace lite {

constexpr int kFrameCount = 6;
constexpr int kFocusMargin = 4;
// Between the box and its label.
constexpr int kLabelGap = 8;

// Pressed wins over hot, and checked adds 3: selected and checked gives 5, hot and unchecked gives
// 1.
int CheckBoxFrame(bool selected, bool hot, bool checked) {
  const int frame = selected ? 2 : (hot ? 1 : 0);
  return checked ? frame + 3 : frame;
}

ImageCheckBox::ImageCheckBox(const ResourceBitmap& box, COLORREF text_colour, HFONT font,
                             HWND window, const ResourceBitmap& background, bool checked,
                             BYTE text_alpha, bool focus_rectangle)
    : focus_rectangle_(focus_rectangle),
      margin_(focus_rectangle ? kFocusMargin : 0),
      text_colour_(text_colour),
      text_alpha_(text_alpha),
      font_(font),
      window_(window),
      box_(box),
      background_(background),
      checked_(checked),
      unthemed_(!IsApplicationThemed()) {
  box_width_ = box_.Width() / kFrameCount;
  box_height_ = box_.Height();
  // Owner-drawn is set only without visual styles, and only then does the box keep its own state
  // and accessible object.
  if (unthemed_) {
    ::SetWindowLongPtrW(window, GWL_STYLE, ::GetWindowLongPtrW(window, GWL_STYLE) | BS_OWNERDRAW);
    accessible_ = std::make_unique<AccessibleControl>(window);
    accessible_->SetAccessibleInfo(ROLE_SYSTEM_CHECKBUTTON, std::wstring(), std::wstring());
    accessible_->SetCheckedState(checked);
  }
  // The check is sent in both modes, so a themed button starts out checked too.
  if (checked) ::SendMessageW(window, BM_SETCHECK, BST_CHECKED, 0);
}

bool ImageCheckBox::IsChecked() const {
  if (unthemed_) return checked_;
  return ::SendMessageW(window_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void ImageCheckBox::Toggle() {
  // Themed, the button keeps its own check, so Toggle does nothing; accessible_ exists only past
  // this return.
  if (!unthemed_) return;
  checked_ = !checked_;
  accessible_->SetCheckedState(checked_);
  ::InvalidateRect(window_, nullptr, FALSE);
}

bool ImageCheckBox::OnCustomDraw(const NMCUSTOMDRAW& draw) {
  // Returns false without painting at any other stage or once the window is gone.
  if (draw.dwDrawStage != CDDS_PREERASE || !::IsWindow(window_)) return false;
  Paint(draw.hdc, draw.rc,
        CheckBoxFrame(draw.uItemState & CDIS_SELECTED, draw.uItemState & CDIS_HOT, IsChecked()));
  if ((draw.uItemState & CDIS_FOCUS) && focus_rectangle_) {
    RECT focus = draw.rc;
    ::DrawFocusRect(draw.hdc, &focus);
  }
  return true;
}

void ImageCheckBox::OnDrawItem(const DRAWITEMSTRUCT& item) {
  Paint(item.hDC, item.rcItem,
        CheckBoxFrame(item.itemState & ODS_SELECTED, item.itemState & ODS_HOTLIGHT, IsChecked()));
  // Keyboard cues off (a mouse user) sets no-focus-rectangle.
  if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT) && focus_rectangle_) {
    RECT focus = item.rcItem;
    ::DrawFocusRect(item.hDC, &focus);
  }
}

void ImageCheckBox::Paint(HDC dc, const RECT& item, int frame) const {
  DrawParentBackground(dc, window_, background_, item);
  // The box sits margin_ pixels in (4 with a focus rectangle), clear of the focus rectangle drawn
  // at the item's edge.
  box_.DrawImage(dc, margin_, margin_, box_width_, box_height_, frame * box_width_, 0, box_width_,
                 box_height_);
  const std::wstring text = WindowText(window_);
  if (text.empty()) return;
  // Item-relative: with margin 4 and a 20-pixel box, the label starts at x 32 and runs to the
  // item's width.
  const RECT label = {margin_ + box_width_ + kLabelGap, margin_, item.right - item.left,
                      item.bottom - item.top};
  DrawAlphaText(dc, label, text, font_, text_colour_, text_alpha_, DT_WORDBREAK);
}

// With margin 4, a 20-pixel box and text wrapping to two 16-pixel lines, the height is 4 + max(20,
// 32) = 36.
int ImageCheckBox::MeasureHeight(const RECT& rect) const {
  const std::wstring text = WindowText(window_);
  if (text.empty()) return margin_ + box_height_;
  // A memory DC with the label font selected is used only to measure the wrapped text.
  ScopedMemoryDc dc(::CreateCompatibleDC(nullptr));
  ScopedSelectObject select_font(dc.get(), font_);
  RECT label = rect;
  label.left += box_width_ + margin_ + kLabelGap;
  ::DrawTextW(dc.get(), text.c_str(), -1, &label, DT_CALCRECT | DT_WORDBREAK);
  return margin_ + std::max<int>(box_height_, label.bottom - label.top);
}

}  // namespace lite
