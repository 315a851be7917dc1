// The per-test state the runner hands out. The tests come in pairs that do
// the same thing: whichever of a pair runs second fails if the first one's
// state reached it.
#include "test_isolation.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "base/file_util.h"
#include "base/scoped_handle.h"
#include "base/scoped_hkey.h"
#include "scoped_registry_redirect.h"

namespace lite {
namespace {

constexpr wchar_t kMarkKey[] = L"Software\\Zelmar\\ZelmarBrowser";
constexpr wchar_t kMarkName[] = L"isolation_mark";

bool MarkInRegistry() {
  ScopedHKey key;
  return ::RegOpenKeyExW(HKEY_CURRENT_USER, kMarkKey, 0, KEY_QUERY_VALUE, key.receive()) ==
             ERROR_SUCCESS &&
         ::RegQueryValueExW(key.get(), kMarkName, nullptr, nullptr, nullptr, nullptr) ==
             ERROR_SUCCESS;
}

void SetMarkInRegistry() {
  ScopedHKey key;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, kMarkKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              key.receive(), nullptr),
            ERROR_SUCCESS);
  const DWORD one = 1;
  ASSERT_EQ(::RegSetValueExW(key.get(), kMarkName, 0, REG_DWORD,
                             reinterpret_cast<const BYTE*>(&one), sizeof(one)),
            ERROR_SUCCESS);
}

std::wstring AppDataFile() {
  wchar_t folder[MAX_PATH];
  if (!::SHGetSpecialFolderPathW(nullptr, folder, CSIDL_APPDATA, FALSE)) return std::wstring();
  return std::wstring(folder) + L"\\isolation_mark";
}

// Finds nothing another test left, then leaves a mark of each kind.
void FindCleanStateThenLeaveMarks() {
  EXPECT_FALSE(MarkInRegistry());
  const std::wstring temp_file = GetTempFolder() + L"isolation_mark";
  EXPECT_FALSE(FileExists(temp_file)) << temp_file;
  const std::wstring app_data_file = AppDataFile();
  ASSERT_FALSE(app_data_file.empty());
  EXPECT_FALSE(FileExists(app_data_file)) << app_data_file;

  SetMarkInRegistry();
  ASSERT_TRUE(MarkInRegistry());
  ASSERT_TRUE(WriteWholeFile(temp_file, "mark"));
  ASSERT_TRUE(WriteWholeFile(app_data_file, "mark"));
  // Both folders are the test's own.
  const std::wstring own = TestIsolation::TestFolder() + L"\\";
  EXPECT_EQ(temp_file.compare(0, own.size(), own), 0) << temp_file;
  EXPECT_EQ(app_data_file.compare(0, own.size(), own), 0) << app_data_file;
}

TEST(TestIsolationTest, OneTestLeavesMarks) {
  FindCleanStateThenLeaveMarks();
}

TEST(TestIsolationTest, AnotherTestFindsNone) {
  FindCleanStateThenLeaveMarks();
}

// A redirection of a test's own ends in the test's view, not the real hive.
TEST(TestIsolationTest, NestedRedirectionGivesBackTheTestsView) {
  SetMarkInRegistry();
  {
    ScopedRegistryRedirect inner(HKEY_CURRENT_USER, L"inner");
    ASSERT_TRUE(inner.ok());
    EXPECT_FALSE(MarkInRegistry());
  }
  EXPECT_TRUE(MarkInRegistry());
  EXPECT_NE(ScopedRegistryRedirect::InForce(HKEY_CURRENT_USER), nullptr);
}

// A child that would wait for ever; the next test finds it ended.
ScopedHandle& StrayChild() {
  static ScopedHandle child;
  return child;
}

TEST(TestIsolationTest, ATestLeavesAChildRunning) {
  // Its input is a pipe nobody writes to: "pause" waits on it for good.
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  ASSERT_TRUE(::CreatePipe(&read, &write, &inherit, 0));
  ScopedHandle child_input(read);
  static ScopedHandle keep_open;
  keep_open.reset(write);
  ::SetHandleInformation(write, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = child_input.get();
  std::wstring command = L"cmd.exe /c pause";
  PROCESS_INFORMATION info = {};
  ASSERT_TRUE(::CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                               nullptr, nullptr, &startup, &info));
  ::CloseHandle(info.hThread);
  StrayChild().reset(info.hProcess);
  EXPECT_EQ(::WaitForSingleObject(info.hProcess, 500), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(TestIsolationTest, TheChildEndedWithItsTest) {
  if (!StrayChild()) GTEST_SKIP() << "runs after ATestLeavesAChildRunning";
  EXPECT_EQ(::WaitForSingleObject(StrayChild().get(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
}

}  // namespace
}  // namespace lite
