#ifndef LITE_TESTS_COMMON_GUNZIP_H_
#define LITE_TESTS_COMMON_GUNZIP_H_

#include <zlib.h>

#include <string>

namespace lite {

// Inflates one whole gzip member into |out|: false unless the stream ends
// properly and nothing follows it. For the body tests and the fuzz target.
inline bool Gunzip(const std::string& compressed, std::string* out) {
  out->clear();
  z_stream z = {};
  if (inflateInit2(&z, 15 + 16) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  z.avail_in = static_cast<uInt>(compressed.size());
  char buffer[4096];
  int result;
  do {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof(buffer);
    result = inflate(&z, Z_NO_FLUSH);
    out->append(buffer, sizeof(buffer) - z.avail_out);
  } while (result == Z_OK);
  inflateEnd(&z);
  return result == Z_STREAM_END && z.avail_in == 0;
}

}  // namespace lite

#endif  // LITE_TESTS_COMMON_GUNZIP_H_
