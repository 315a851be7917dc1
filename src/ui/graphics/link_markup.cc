/*
 * Turns a text holding a "((link))" marker into plain and link segments, wraps the segments once
 * the caller has measured them, and centres each line. The intended order is TokenizeLinkMarkup,
 * then measuring each segment, then LayoutMeasuredSegments, then CenterOffsets on its pieces. For
 * example, "Go to ((site)) now" tokenizes as "Go ", "to ", link "site", " ", and "now".
 */
#include "ui/graphics/link_markup.h"

#include <algorithm>

namespace lite {
namespace {

constexpr std::wstring_view kLinkOpen = L"((";
constexpr std::wstring_view kLinkClose = L"))";

bool StartsAt(std::wstring_view text, size_t at, std::wstring_view marker) {
  // substr stops at the end of the text, so a marker that would run past it does not match.
  return text.substr(at, marker.size()) == marker;
}

void AddSegment(std::vector<MarkupSegment>* segments, std::wstring_view text, SegmentKind kind) {
  // Empty segments are dropped, for example the one before a text that begins with "((".
  if (!text.empty()) segments->push_back({std::wstring(text), kind});
}

}  // namespace

std::vector<MarkupSegment> TokenizeLinkMarkup(std::wstring_view text) {
  std::vector<MarkupSegment> segments;
  size_t begin = 0;
  bool in_link = false;
  size_t i = 0;
  while (i < text.size()) {
    const wchar_t c = text[i];
    // Inside a link only "))" ends it; spaces and line feeds stay part of the link text.
    if (in_link) {
      if (StartsAt(text, i, kLinkClose)) {
        AddSegment(&segments, text.substr(begin, i - begin), SegmentKind::kLink);
        i += kLinkClose.size();
        begin = i;
        in_link = false;
        continue;
      }
    } else if (c == L'\n' || c == L'\0') {
      // The line feed, or NUL, is kept at the end of its own segment, which is why i + 1 is used.
      AddSegment(&segments, text.substr(begin, i + 1 - begin), SegmentKind::kPlain);
      begin = i + 1;
    } else if (StartsAt(text, i, kLinkOpen)) {
      AddSegment(&segments, text.substr(begin, i - begin), SegmentKind::kPlain);
      i += kLinkOpen.size();
      begin = i;
      in_link = true;
      continue;
    } else {
      // At position 0, previous counts as NUL, so the first word splits off an empty segment that
      // AddSegment drops.
      const wchar_t previous = i == 0 ? L'\0' : text[i - 1];
      // A word begins: the one before keeps its trailing spaces.
      if ((previous == L' ' || previous == L'\0') && c != L' ') {
        AddSegment(&segments, text.substr(begin, i - begin), SegmentKind::kPlain);
        begin = i;
      }
    }
    ++i;
  }
  // Whatever remains becomes the last segment; if a link is still open, it is a link.
  AddSegment(&segments, text.substr(begin), in_link ? SegmentKind::kLink : SegmentKind::kPlain);
  return segments;
}

bool IsGlueSegment(const MarkupSegment& segment) {
  if (segment.kind != SegmentKind::kPlain || segment.text.empty()) return false;
  // The glue characters are exactly space, line feed, comma, full stop, colon, semicolon, question
  // mark and exclamation mark.
  return segment.text.find_first_not_of(L" \n,.:;?!") == std::wstring::npos;
}

std::vector<LayoutPiece> LayoutMeasuredSegments(const std::vector<MarkupSegment>& segments,
                                                const std::vector<int>& widths, int width_limit) {
  std::vector<LayoutPiece> pieces;
  LayoutPiece run{L"", SegmentKind::kPlain, 0, 0, 0};
  int line = 0;
  int used = 0;  // width of the line's pieces emitted before |run|
  auto emit = [&] {
    if (!run.text.empty()) pieces.push_back(run);
    run.text.clear();
    run.width = 0;
  };
  auto start_run = [&](const MarkupSegment& segment, int width) {
    run = {segment.text, segment.kind, line, used, width};
  };
  // Only as many segments as there are widths are laid out.
  for (size_t i = 0; i < segments.size() && i < widths.size(); ++i) {
    const MarkupSegment& segment = segments[i];
    const int width = widths[i];
    // A line feed anywhere in the current run forces the next segment onto a new line, even if it
    // is glue.
    const bool after_line_feed = run.text.find(L'\n') != std::wstring::npos;
    if (IsGlueSegment(segment) && !after_line_feed) {
      // Punctuation stays with the word before it, whatever the width.
      used += run.width;
      emit();
      // The glue starts a run of its own at the line's current end; a plain word that follows and
      // fits then merges into it.
      start_run(segment, width);
      continue;
    }
    // A word wider than the limit on a line of its own stays there: moving
    // it down would only leave an empty line above it.
    const bool line_has_content = used > 0 || !run.text.empty();
    if (after_line_feed || (line_has_content && used + run.width + width > width_limit)) {
      emit();
      ++line;
      used = 0;
    }
    if (run.text.empty()) {
      start_run(segment, width);
    } else if (run.kind == segment.kind) {
      run.text += segment.text;
      run.width += width;
    } else {
      // A change between plain and link closes the run, so the new piece starts at x equal to the
      // width already used.
      used += run.width;
      emit();
      start_run(segment, width);
    }
  }
  // The last run is emitted here, unless it is empty.
  emit();
  return pieces;
}

std::vector<int> CenterOffsets(const std::vector<LayoutPiece>& pieces, int width_limit) {
  int lines = 0;
  // The line count is the highest line plus one, so lines that hold no piece still get an offset.
  for (const LayoutPiece& piece : pieces) lines = std::max(lines, piece.line + 1);
  std::vector<int> used(lines, 0);
  for (const LayoutPiece& piece : pieces) used[piece.line] += piece.width;
  std::vector<int> offsets(lines);
  // Integer halving: a limit of 200 and a used width of 151 give 24. The offset is negative when
  // glue or a single long word has made a line wider than the limit.
  for (int line = 0; line < lines; ++line) offsets[line] = (width_limit - used[line]) / 2;
  return offsets;
}

std::wstring RemoveParentheses(std::wstring_view text) {
  std::wstring result;
  for (wchar_t c : text) {
    // Every parenthesis is removed, including ones that are not part of a marker.
    if (c != L'(' && c != L')') result += c;
  }
  return result;
}

}  // namespace lite
