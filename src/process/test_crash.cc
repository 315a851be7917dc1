#include "process/test_crash.h"

#if defined(LITE_TEST_HOOKS)
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>

#include "logging/log_record.h"
#include "process/installer_command_line.h"

namespace lite {

void CrashIfAskedForTesting(const char* where) {
  const InstallerCommandLine& command_line = InstallerCommandLine::ForCurrentProcess();
  if (command_line.GetSwitchValueASCII("test-crash") != where) return;
  // A working set of the given size, touched, as a busy process has.
  const size_t mib = std::strtoul(
      command_line.GetSwitchValueASCII("test-crash-working-set-mib").c_str(), nullptr, 10);
  std::unique_ptr<volatile char[]> working_set(new volatile char[mib << 20]);
  for (size_t i = 0; i < (mib << 20); i += 4096) working_set[i] = 1;
  LOG(INFO, "CrashIfAskedForTesting") << "Crashing on purpose: " << where;
  if (command_line.GetSwitchValueASCII("test-crash-by") == "terminate") std::terminate();
  // A page without access rather than the null page, which qemu's
  // user-mode emulator leaves writable.
  volatile int* page = static_cast<volatile int*>(
      ::VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS));
  *page = 1;
}

}  // namespace lite
#endif
