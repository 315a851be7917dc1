/*
 * Builds a drawn-only shadow popup around the main window. CreateMainWindowShadow grows the
 * window's screen rectangle by a scaled border, creates a layered popup owned by the window, draws
 * the pieces from MainWindowShadowPieces into an ARGB memory canvas with DrawShadowPieces, and
 * pushes that canvas to the popup with per-pixel alpha.
 */
#include "ui/main_window/main_window_shadow.h"

#include "ui/graphics/memory_canvas.h"
#include "ui/graphics/resource_bitmap.h"
#include "ui/graphics/scale_factor.h"

namespace lite {

constexpr int kShadowBorder = 8;

HWND CreateMainWindowShadow(HWND window) {
  RECT window_rect = {};
  ::GetWindowRect(window, &window_rect);
  // The same scaled border goes to ShadowBounds and to the pieces, so the popup and its drawing
  // agree on its size.
  const int border = Scale(kShadowBorder);
  const RECT bounds = ShadowBounds(window_rect, {border, border, border, border});
  const int width = bounds.right - bounds.left;
  const int height = bounds.bottom - bounds.top;
  // Only drawn, as the dialogs' shadow: clicks go through it to what lies
  // below, and it never takes activation from the window (Wine activates
  // a window created visible whatever its style says: it is shown apart).
  const HWND shadow = ::CreateWindowExW(WS_EX_LAYERED | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT,
                                        L"STATIC", nullptr, WS_POPUPWINDOW, bounds.left,
                                        bounds.top, width, height, window, nullptr,
                                        ::GetModuleHandleW(nullptr), nullptr);
  if (!shadow) return nullptr;
  MemoryCanvas canvas(nullptr, width, height, MemoryCanvas::Format::kArgb);
  // Without a canvas the popup is still shown and returned, but no image is pushed to it.
  if (!canvas.is_valid()) {
    ::ShowWindow(shadow, SW_SHOWNOACTIVATE);
    return shadow;
  }
  DrawShadowPieces(canvas.dc(),
                   MainWindowShadowPieces(window_rect.right - window_rect.left,
                                          window_rect.bottom - window_rect.top, border));
  SIZE size = {width, height};
  POINT source = {0, 0};
  // With AC_SRC_ALPHA, each canvas pixel's own alpha decides how much of what lies below shows
  // through.
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ::UpdateLayeredWindow(shadow, nullptr, nullptr, &size, canvas.dc(), &source, 0, &blend,
                        ULW_ALPHA);
  ::ShowWindow(shadow, SW_SHOWNOACTIVATE);
  return shadow;
}

void DrawShadowPieces(HDC dc, const std::array<ShadowPiece, 8>& pieces) {
  for (const ShadowPiece& piece : pieces) {
    ResourceBitmap image;
    // A piece whose image fails to load is skipped; the other pieces are still drawn.
    if (!image.Load(piece.image_id, 1)) continue;
    image.DrawImage(dc, piece.rect.left, piece.rect.top, piece.rect.right - piece.rect.left,
                    piece.rect.bottom - piece.rect.top, 0, 0, image.Width(), image.Height());
  }
}

}  // namespace lite
