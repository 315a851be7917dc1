#ifndef LITE_BASE_SYSTEM_LIBRARY_H_
#define LITE_BASE_SYSTEM_LIBRARY_H_

#include <windows.h>

#include <delayimp.h>

namespace lite {

// Loads |name|, a bare file name such as L"dbghelp.dll", from the system
// folder only: never from the executable's folder (a download folder), the
// working folder or PATH. Side-by-side redirection from the manifest still
// applies. Null with the last error set when it cannot be loaded; a name with
// a path in it is refused.
HMODULE LoadSystemLibrary(const wchar_t* name);

// The delay-load helper's notification hook this program installs: every
// delay-imported DLL comes from LoadSystemLibrary. When that fails it raises
// the helper's own "module not found" exception (0xC06D007E) instead of
// letting the helper retry with the default search order.
FARPROC WINAPI SystemOnlyDelayLoadHook(unsigned notification, DelayLoadInfo* info);

}  // namespace lite

#endif  // LITE_BASE_SYSTEM_LIBRARY_H_
