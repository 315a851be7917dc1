#ifndef LITE_BASE_SYSTEM_FUNCTION_H_
#define LITE_BASE_SYSTEM_FUNCTION_H_

#include <windows.h>

namespace lite {

// A function found at run time, typed by the system header's own
// declaration: on i386 the calling convention (stdcall or cdecl) is part of
// that type, so a hand-written pointer type cannot get it wrong. Use
// LITE_SYSTEM_FUNCTION, which takes the type and the name from one token.
template <typename Function>
Function* AsSystemFunction(void* address) {
  return reinterpret_cast<Function*>(address);
}

template <typename Function>
Function* GetSystemFunction(HMODULE module, const char* name) {
  if (!module) return nullptr;
  return AsSystemFunction<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace lite

// LITE_SYSTEM_FUNCTION(user32, ChangeWindowMessageFilterEx) is the function
// of that name in |user32| as a pointer of its declared type, or null.
#define LITE_SYSTEM_FUNCTION(module, name) \
  ::lite::GetSystemFunction<decltype(::name)>((module), #name)

#endif  // LITE_BASE_SYSTEM_FUNCTION_H_
