/*
 * Draws the progress screen's first slide into an off-screen canvas of the scaled 728 by 400 size,
 * then turns that canvas into a ResourceBitmap. If no canvas can be made, an empty bitmap comes
 * back.
 */
#include "ui/main_window/built_in_slide.h"

#include "ui/graphics/memory_canvas.h"
#include "ui/graphics/scale_factor.h"
#include "ui/main_window/main_window_theme.h"

namespace lite {

ResourceBitmap ComposeBuiltInSlide(const MainWindowTheme& theme, HFONT heading, HFONT body,
                                   HFONT spacing, int divisor) {
  const int width = Scale(728);
  const int height = Scale(400);
  MemoryCanvas canvas(nullptr, width, height);
  if (!canvas.is_valid()) return ResourceBitmap();
  const RECT all = ScaleRect(RECT{0, 0, 728, 400});
  ::FillRect(canvas.dc(), &all, theme.Brush());

  ResourceBitmap picture;
  picture.Load(theme.SlidePictureImage(), divisor);
  // The picture is drawn at its own size with its bottom edge on the canvas's bottom edge. Loaded
  // at 1/divisor, it can be smaller than the canvas.
  picture.DrawImage(canvas.dc(), 0, height - picture.Height(), picture.Width(), picture.Height(),
                    0, 0, picture.Width(), picture.Height());
  theme.DrawSlideExtras(canvas.dc(), heading, body, spacing);
  ::GdiFlush();
  const ScopedBitmap bitmap = canvas.TakeBitmap();
  return ResourceBitmap::FromBitmapHandle(bitmap.get());
}

}  // namespace lite
