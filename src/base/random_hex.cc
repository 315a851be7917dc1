/*
 * Random bytes from RtlGenRandom, either raw or as lower-case hex text with two digits per byte,
 * high nibble first.
 */
#include "base/random_hex.h"

#include <windows.h>
#include <ntsecapi.h>

#include <vector>

namespace lite {

bool RandomBytes(unsigned char* buffer, size_t size) {
  return RtlGenRandom(buffer, static_cast<ULONG>(size)) != FALSE;
}

std::string RandomHex(size_t bytes) {
  std::vector<unsigned char> random(bytes);
  // Zero bytes and a failed generator both give an empty string.
  if (bytes == 0 || !RandomBytes(random.data(), bytes)) return std::string();
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (const unsigned char byte : random) {
    text += kHex[byte >> 4];
    text += kHex[byte & 0xf];
  }
  return text;
}

}  // namespace lite
