/*
 * Builds the crash-report upload URL from annotations. PercentEncodeQueryValue escapes byte by
 * byte but cuts only between whole characters, so a shortened value never ends inside a UTF-8
 * sequence or an escape. BuildReportUrl applies it, bounded by kMaxQueryValueLength, to each
 * annotation it maps to a query parameter.
 */
#include "crash/report_url.h"

namespace lite {

namespace {

bool IsUnreserved(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.' || byte == '~';
}

bool IsUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::string PercentEncodeQueryValue(const std::string& value, size_t max_length) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  size_t i = 0;
  while (i < value.size()) {
    // One character: a byte and the continuation bytes that follow it.
    size_t end = i + 1;
    // A stray continuation byte at the start also forms a piece, together with the continuations
    // after it.
    while (end < value.size() && IsUtf8Continuation(static_cast<unsigned char>(value[end]))) {
      ++end;
    }
    std::string piece;
    for (size_t j = i; j < end; ++j) {
      const unsigned char byte = static_cast<unsigned char>(value[j]);
      if (IsUnreserved(byte)) {
        piece += static_cast<char>(byte);
      } else {
        piece += '%';
        piece += kHex[byte >> 4];
        piece += kHex[byte & 0xf];
      }
    }
    // encoded never exceeds max_length, so the subtraction cannot wrap: with 5, "aé" yields "a",
    // since "%C3%A9" needs 6.
    if (piece.size() > max_length - encoded.size()) break;
    encoded += piece;
    i = end;
  }
  return encoded;
}

std::string BuildReportUrl(const std::string& base, const CrashAnnotations& annotations) {
  static constexpr struct {
    const char* annotation;
    const char* query_name;
  } kParameters[] = {{"prod", "product"}, {"ver", "version"}, {"guid", "guid"}};
  std::string url = base + "/submit";
  for (const auto& parameter : kParameters) {
    const auto found = annotations.find(parameter.annotation);
    if (found == annotations.end()) continue;
    // The first parameter gets '?' unless the base already has a query.
    url += url.find('?') == std::string::npos ? '?' : '&';
    url += std::string(parameter.query_name) + "=" +
           PercentEncodeQueryValue(found->second, kMaxQueryValueLength);
  }
  return url;
}

}  // namespace lite
