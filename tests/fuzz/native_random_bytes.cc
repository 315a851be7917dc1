// The system's random generator, natively: the fuzzed code draws from it
// but its output never decides what the fuzzer checks.
#include <sys/random.h>

#include "base/random_hex.h"

namespace lite {

bool RandomBytes(unsigned char* buffer, size_t size) {
  return getrandom(buffer, size, 0) == static_cast<ssize_t>(size);
}

}  // namespace lite
