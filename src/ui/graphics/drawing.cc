/*
 * GDI drawing helpers for the custom-drawn dialogs. They create fonts, draw text at partial
 * opacity by drawing it on a copy of the picture and blending the copy back, paint off screen and
 * copy the result in one step, read a window's text, and fill a control with the part of its
 * parent's picture that lies beneath it.
 */
#include "ui/graphics/drawing.h"

#include <vector>

#include "ui/graphics/memory_canvas.h"
#include "ui/graphics/resource_bitmap.h"

namespace lite {

ScopedFont CreateUiFont(const wchar_t* face, int size, int weight, bool underline) {
  return ScopedFont(::CreateFontW(-size, 0, 0, 0, weight, FALSE, underline ? TRUE : FALSE, FALSE,
                                  DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                  DEFAULT_QUALITY, DEFAULT_PITCH, face));
}

void DrawLineAsMeasured(HDC dc, const std::wstring& text) {
  const int length = static_cast<int>(text.size());
  // Empty text draws nothing; the checks below also rely on length being above zero.
  if (length == 0) return;
  std::vector<INT> ends(text.size());
  SIZE size = {};
  // ends receives the cumulative width up to and including each character; if measuring fails, the
  // line is drawn with GDI's own spacing.
  if (!::GetTextExtentExPointW(dc, text.c_str(), length, 0, nullptr, ends.data(), &size)) {
    ::TextOutW(dc, 0, 0, text.c_str(), length);
    return;
  }
  std::vector<INT> advances(text.size());
  // Each advance is the step between consecutive cumulative ends: for example, ends 7, 15 and 22
  // give advances 7, 8 and 7.
  for (int i = 0; i < length; ++i) advances[i] = ends[i] - (i > 0 ? ends[i - 1] : 0);
  ::ExtTextOutW(dc, 0, 0, 0, nullptr, text.c_str(), static_cast<UINT>(length), advances.data());
}

void DrawAlphaText(HDC dc, const RECT& rect, const std::wstring& text, HFONT font,
                   COLORREF colour, BYTE alpha, UINT format) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // Text drawn on a copy of the picture and blended back as a whole: GDI
  // text itself has no opacity.
  MemoryCanvas canvas(dc, width, height);
  // If the canvas cannot be made, no text is drawn.
  if (!canvas.is_valid()) return;
  ::BitBlt(canvas.dc(), 0, 0, width, height, dc, rect.left, rect.top, SRCCOPY);
  ::SetBkMode(canvas.dc(), TRANSPARENT);
  {
    ScopedSelectObject select_font(canvas.dc(), font);
    ::SetTextColor(canvas.dc(), colour);
    RECT area = {0, 0, width, height};
    // A single line ignores the alignment bits of format and starts at the canvas origin; only
    // multi-line text goes through DrawTextW.
    if (format & DT_SINGLELINE) {
      DrawLineAsMeasured(canvas.dc(), text);
    } else {
      ::DrawTextW(canvas.dc(), text.c_str(), -1, &area, format | DT_WORDBREAK);
    }
  }
  // Constant alpha only and no per-pixel alpha: the whole rectangle is blended, but the untouched
  // background pixels blend with their own copy and stay the same.
  const BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, 0};
  ::AlphaBlend(dc, rect.left, rect.top, width, height, canvas.dc(), 0, 0, width, height, blend);
}

void PaintBuffered(HDC dc, const RECT& rect, const PaintCallback& paint) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  MemoryCanvas canvas(dc, width, height);
  if (!canvas.is_valid()) return;
  ::SetViewportOrgEx(canvas.dc(), -rect.left, -rect.top, nullptr);
  paint(canvas.dc(), rect);
  ::BitBlt(dc, rect.left, rect.top, width, height, canvas.dc(), rect.left, rect.top, SRCCOPY);
}

std::wstring WindowText(HWND window) {
  // The +1 leaves room for the terminator; the resize drops it, and leaves an empty string if
  // GetWindowTextW returns 0.
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  const int length = ::GetWindowTextW(window, &text[0], static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(length));
  return text;
}

POINT PositionInParent(HWND window) {
  RECT rect = {};
  ::GetWindowRect(window, &rect);
  // GetWindowRect is in screen coordinates and is converted into the parent's client coordinates.
  POINT position = {rect.left, rect.top};
  ::ScreenToClient(::GetParent(window), &position);
  return position;
}

void DrawParentBackground(HDC dc, HWND control, const ResourceBitmap& background,
                          const RECT& area, POINT offset) {
  const POINT position = PositionInParent(control);
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  // The source point is the control's place in the parent plus offset plus the area: a control at
  // (30, 50) with area.left 5 and no offset reads from image x 35.
  background.DrawImage(dc, area.left, area.top, width, height,
                       position.x + offset.x + area.left, position.y + offset.y + area.top,
                       width, height);
}

}  // namespace lite
