#ifndef LITE_BASE_RANDOM_HEX_H_
#define LITE_BASE_RANDOM_HEX_H_

#include <cstddef>
#include <string>

namespace lite {

// |bytes| bytes from the system's random generator as lower-case hex
// digits; empty when the generator fails.
std::string RandomHex(size_t bytes);

}  // namespace lite

#endif  // LITE_BASE_RANDOM_HEX_H_
