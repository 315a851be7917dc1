/*
 * Converts statistics parameters to and from the one-field-per-line registry text and clears
 * separators out of vars text; the header states each format.
 */
#include "net/install_stat_text.h"

#include "base/string_conversion.h"

namespace lite {
namespace {

void AppendLine(std::wstring_view text, std::wstring* out) {
  // Each key or value thus takes exactly one line: "a\nb" is written "a b\n".
  for (wchar_t c : text) out->push_back(c == L'\n' ? L' ' : c);
  out->push_back(L'\n');
}

}  // namespace

std::wstring FormatInstallStatText(const StatisticsParameters& parameters) {
  std::wstring text;
  for (const auto& [key, value] : parameters) {
    if (key.empty()) continue;
    AppendLine(UTF8ToWide(key), &text);
    AppendLine(value, &text);
  }
  return text;
}

StatisticsParameters ParseInstallStatText(std::wstring_view text) {
  StatisticsParameters parameters;
  std::string key;
  bool have_key = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring_view::npos) end = text.size();
    const std::wstring_view line = text.substr(start, end - start);
    if (have_key) {
      parameters[key] = std::wstring(line);
      have_key = false;
    } else if (!line.empty()) {
      key = WideToUTF8(line);
      have_key = true;
    }
    // A final line with no line feed still counts, so "k\nv" yields k=v, while "k\n" ends after
    // the key and drops it.
    start = end + 1;
  }
  return parameters;
}

std::wstring ReplaceVarsSeparators(std::wstring_view text) {
  std::wstring result(text);
  for (wchar_t& c : result) {
    if (c == L',' || c == L'-' || c == L'=') c = L'_';
  }
  return result;
}

}  // namespace lite
