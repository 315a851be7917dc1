#ifndef LITE_BASE_RANDOM_HEX_H_
#define LITE_BASE_RANDOM_HEX_H_

#include <cstddef>
#include <string>

namespace lite {

// Fills |size| bytes from the system's random generator; false when it
// fails.
bool RandomBytes(unsigned char* buffer, size_t size);

// |bytes| bytes from the system's random generator as lower-case hex
// digits; empty when the generator fails.
std::string RandomHex(size_t bytes);

}  // namespace lite

#endif  // LITE_BASE_RANDOM_HEX_H_
