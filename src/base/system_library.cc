#include "base/system_library.h"

#include <cwchar>
#include <string>

namespace lite {
namespace {

constexpr DWORD kSearchSystem32 = 0x800;  // LOAD_LIBRARY_SEARCH_SYSTEM32

bool IsBareFileName(const wchar_t* name) {
  return name && *name && !std::wcspbrk(name, L"\\/:") && std::wcscmp(name, L".") != 0 &&
         std::wcscmp(name, L"..") != 0;
}

}  // namespace

HMODULE LoadSystemLibrary(const wchar_t* name) {
  if (!IsBareFileName(name)) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HMODULE module = ::LoadLibraryExW(name, nullptr, kSearchSystem32);
  if (module || ::GetLastError() != ERROR_INVALID_PARAMETER) return module;
  // Systems without the search flags (XP, Vista and 7 before KB2533623)
  // reject them: name the file by its full path instead.
  wchar_t folder[MAX_PATH];
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  const std::wstring path = std::wstring(folder, length) + L"\\" + name;
  return ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

FARPROC WINAPI SystemOnlyDelayLoadHook(unsigned notification, DelayLoadInfo* info) {
  if (notification != dliNotePreLoadLibrary) return nullptr;
  // Delay-import names are ASCII file names written by the linker.
  wchar_t name[MAX_PATH] = {};
  const char* source = info->szDll ? info->szDll : "";
  size_t i = 0;
  for (; source[i] && i + 1 < MAX_PATH; ++i) name[i] = static_cast<unsigned char>(source[i]);
  HMODULE module = source[i] ? nullptr : LoadSystemLibrary(name);
  if (!module) {
    info->dwLastError = ::GetLastError();
    ULONG_PTR arguments[] = {reinterpret_cast<ULONG_PTR>(info)};
    ::RaiseException(VcppException(ERROR_SEVERITY_ERROR, ERROR_MOD_NOT_FOUND), 0, 1, arguments);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(module);
}

}  // namespace lite

extern "C" {
// Read by the delay-load helper before it loads a DLL. Defined here, in an
// object every executable pulls in through LoadSystemLibrary, so that it
// takes the place of the runtime's empty default.
PfnDliHook __pfnDliNotifyHook2 = &lite::SystemOnlyDelayLoadHook;

// Ends the table of delay-import descriptors: the linker places the
// descriptors in ".text$2" and sorts this section right after them, so the
// post-link step can point the image's delay-import directory at a
// terminated table that tools and tests can walk.
extern const unsigned char lite_delay_import_descriptors_end[32];
__attribute__((section(".text$2zz"), used, aligned(4))) const unsigned char
    lite_delay_import_descriptors_end[32] = {};
}
