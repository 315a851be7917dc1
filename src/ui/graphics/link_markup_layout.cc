/*
 * Connects the link markup layout to GDI. It measures each segment with the given font, then
 * either draws the wrapped text centred or creates one owner-drawn child control per laid-out
 * piece: a Static for plain text and a Button for a link, so the link can take focus and be
 * clicked. Both paths tokenize, measure, wrap and then offset each line.
 */
#include "ui/graphics/link_markup_layout.h"

#include "base/scoped_gdi.h"
#include "ui/graphics/text_metrics.h"

namespace lite {
namespace {

std::vector<LayoutPiece> LayoutText(HDC dc, const std::wstring& text, HFONT font, int width) {
  return LayoutSegments(TokenizeLinkMarkup(text), font, dc, width);
}

}  // namespace

std::vector<LayoutPiece> LayoutSegments(const std::vector<MarkupSegment>& segments, HFONT font,
                                        HDC dc, int width_limit) {
  std::vector<int> widths;
  widths.reserve(segments.size());
  {
    // The font is selected only while measuring and is deselected before the layout runs.
    ScopedSelectObject select(dc, font);
    for (const MarkupSegment& segment : segments) {
      SIZE size = {0, 0};
      ::GetTextExtentPoint32W(dc, segment.text.c_str(), static_cast<int>(segment.text.size()),
                              &size);
      widths.push_back(size.cx);
    }
  }
  return LayoutMeasuredSegments(segments, widths, width_limit);
}

void DrawWrappedCentered(HDC dc, const RECT& rect, const std::wstring& text, HFONT font,
                         double line_spacing) {
  const int width = rect.right - rect.left;
  // The line height is the font's height scaled and truncated: 16 times 1.5 gives 24.
  const int line_height = static_cast<int>(LineHeight(font) * line_spacing);
  const std::vector<LayoutPiece> pieces = LayoutText(dc, text, font, width);
  const std::vector<int> offsets = CenterOffsets(pieces, width);
  ScopedSelectObject select(dc, font);
  for (const LayoutPiece& piece : pieces) {
    RECT box;
    box.left = rect.left + offsets[piece.line] + piece.x;
    box.top = rect.top + piece.line * line_height;
    box.right = box.left + piece.width;
    box.bottom = box.top + line_height;
    ::DrawTextW(dc, piece.text.c_str(), -1, &box, DT_WORDBREAK | DT_CENTER);
  }
}

std::vector<HWND> CreateNoteControls(HWND parent, const RECT& rect, const std::wstring& text,
                                     HFONT font, int line_height, bool centred, int text_id,
                                     int link_id) {
  std::vector<HWND> windows;
  const int width = rect.right - rect.left;
  std::vector<LayoutPiece> pieces;
  {
    ScopedMeasuringDc dc;
    // If no measuring context is available, no controls are created and the list is empty.
    if (!dc.get()) return windows;
    pieces = LayoutText(dc.get(), text, font, width);
  }
  std::vector<int> offsets = CenterOffsets(pieces, width);
  // Not centred: every line starts at the left edge of rect.
  if (!centred) offsets.assign(offsets.size(), 0);
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(parent, GWLP_HINSTANCE));
  for (const LayoutPiece& piece : pieces) {
    const bool link = piece.kind == SegmentKind::kLink;
    const DWORD style = link ? WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW
                             : WS_CHILD | WS_VISIBLE | SS_OWNERDRAW;
    // All plain pieces share text_id and all link pieces share link_id, so a link wrapped over two
    // lines becomes two buttons with the same id.
    const int id = link ? link_id : text_id;
    HWND window = ::CreateWindowExW(
        0, link ? L"Button" : L"Static", piece.text.c_str(), style,
        rect.left + offsets[piece.line] + piece.x, rect.top + piece.line * line_height,
        piece.width, line_height, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    // A control that fails to be created is skipped, so the list can be shorter than the number of
    // pieces.
    if (window) windows.push_back(window);
  }
  return windows;
}

}  // namespace lite
