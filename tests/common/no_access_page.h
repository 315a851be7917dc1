#ifndef LITE_TESTS_COMMON_NO_ACCESS_PAGE_H_
#define LITE_TESTS_COMMON_NO_ACCESS_PAGE_H_

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace lite {

// An address whose every access faults with an access violation. Not the
// null page: qemu's user-mode emulator leaves low addresses readable, so
// a null read there does not fault.
inline volatile int* NoAccessAddress() {
  static volatile int* const page = static_cast<volatile int*>(
      ::VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS));
  return page;
}

// The exception code a touch of that page raises on this machine. On
// Windows it is an access violation. Where set-up hands i386 code to qemu
// (the harness says so in LITE_I386_EMULATED), qemu's signal frame carries
// no trap number and Wine reports every page fault as an illegal
// instruction instead.
inline uint32_t PageFaultCode() {
  const char* emulated = std::getenv("LITE_I386_EMULATED");
  return emulated && std::strcmp(emulated, "1") == 0 ? 0xC000001Du : 0xC0000005u;
}

}  // namespace lite

#endif  // LITE_TESTS_COMMON_NO_ACCESS_PAGE_H_
