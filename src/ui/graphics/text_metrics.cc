/*
 * Measures text with DrawTextW and DT_CALCRECT; LineHeight selects the font into a temporary
 * measuring context and measures a sample word.
 */
#include "ui/graphics/text_metrics.h"

#include "base/scoped_gdi.h"

namespace lite {

SIZE TextExtent(HDC dc, const std::wstring& text) {
  RECT rect = {0, 0, 0, 0};
  ::DrawTextW(dc, text.c_str(), -1, &rect, DT_CALCRECT);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

int LineHeight(HFONT font) {
  ScopedMeasuringDc dc;
  if (!dc.get()) return 0;
  ScopedSelectObject select(dc.get(), font);
  return TextExtent(dc.get(), L"anything").cy;
}

}  // namespace lite
