#include "base/random_hex.h"

#include <windows.h>
#include <ntsecapi.h>

#include <vector>

namespace lite {

std::string RandomHex(size_t bytes) {
  std::vector<unsigned char> random(bytes);
  if (bytes == 0 || !RtlGenRandom(random.data(), static_cast<ULONG>(bytes))) return std::string();
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (const unsigned char byte : random) {
    text += kHex[byte >> 4];
    text += kHex[byte & 0xf];
  }
  return text;
}

}  // namespace lite
