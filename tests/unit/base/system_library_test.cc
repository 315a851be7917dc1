#include "base/system_library.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "base/file_util.h"
#include "system/guarded_call.h"
#include "test_util.h"

namespace lite {
namespace {

std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH];
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
  return std::wstring(folder, length);
}

std::wstring ModulePath(HMODULE module) {
  wchar_t path[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(module, path, MAX_PATH);
  return std::wstring(path, length);
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

TEST(SystemLibraryTest, LoadsFromTheSystemFolder) {
  for (const wchar_t* name : {L"version.dll", L"dbghelp.dll", L"cabinet.dll"}) {
    const HMODULE module = LoadSystemLibrary(name);
    ASSERT_NE(module, nullptr) << name;
    EXPECT_TRUE(SamePath(DirName(ModulePath(module)), SystemFolder())) << ModulePath(module);
    ::FreeLibrary(module);
  }
}

TEST(SystemLibraryTest, RefusesNamesWithAPath) {
  const std::wstring system_file = SystemFolder() + L"\\version.dll";
  for (const wchar_t* name : {L"", L".", L"..", L"sub\\version.dll", L"..\\version.dll",
                              L"C:version.dll", L"/version.dll", system_file.c_str()}) {
    ::SetLastError(0);
    EXPECT_EQ(LoadSystemLibrary(name), nullptr) << name;
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << name;
  }
  EXPECT_EQ(LoadSystemLibrary(nullptr), nullptr);
}

// A file of that name in the working folder is what an ordinary load finds
// (it is not a DLL, so that load fails with a bad-format error); the system
// load never looks there and finds no such library at all.
TEST(SystemLibraryTest, NeverLooksInTheWorkingFolder) {
  ScopedTempFolder folder;
  ASSERT_TRUE(WriteWholeFile(folder.Child(L"lite_planted_probe.dll"), "not a library"));
  wchar_t previous[MAX_PATH];
  ASSERT_NE(::GetCurrentDirectoryW(MAX_PATH, previous), 0u);
  ASSERT_TRUE(::SetCurrentDirectoryW(folder.path().c_str()));

  const HMODULE ordinary = ::LoadLibraryW(L"lite_planted_probe.dll");
  const DWORD ordinary_error = ::GetLastError();
  const HMODULE system = LoadSystemLibrary(L"lite_planted_probe.dll");
  const DWORD system_error = ::GetLastError();
  ::SetCurrentDirectoryW(previous);

  EXPECT_EQ(ordinary, nullptr);
  EXPECT_NE(ordinary_error, static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(system, nullptr);
  EXPECT_EQ(system_error, static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(SystemLibraryTest, DelayLoadHookLoadsOnlySystemLibraries) {
  DelayLoadInfo info = {};
  info.cb = sizeof(info);
  info.szDll = "version.dll";
  EXPECT_EQ(SystemOnlyDelayLoadHook(dliStartProcessing, &info), nullptr);
  EXPECT_EQ(SystemOnlyDelayLoadHook(dliNotePreGetProcAddress, &info), nullptr);

  const auto module =
      reinterpret_cast<HMODULE>(SystemOnlyDelayLoadHook(dliNotePreLoadLibrary, &info));
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(SamePath(DirName(ModulePath(module)), SystemFolder())) << ModulePath(module);
  ::FreeLibrary(module);
}

// A library the system folder lacks fails as the delay-load helper fails,
// so the callers' guards see the usual fault; the helper never gets the
// chance to retry with the default search order.
TEST(SystemLibraryTest, DelayLoadHookRaisesTheHelpersFault) {
  for (const char* name : {"lite_no_such_library.dll", "..\\version.dll"}) {
    DelayLoadInfo info = {};
    info.cb = sizeof(info);
    info.szDll = name;
    GuardedCallFault fault;
    const FARPROC result = GuardedCall(
        [&] { return SystemOnlyDelayLoadHook(dliNotePreLoadLibrary, &info); }, FARPROC(nullptr),
        &fault);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(fault.code, kDelayLoadFailureCode) << name;
    EXPECT_EQ(fault.dll_name, name);
    EXPECT_NE(info.dwLastError, 0u);
  }
}

// The hook this program installs is the one the delay-load helper calls.
TEST(SystemLibraryTest, IsTheInstalledNotifyHook) {
  EXPECT_EQ(__pfnDliNotifyHook2, &SystemOnlyDelayLoadHook);
}

}  // namespace
}  // namespace lite
