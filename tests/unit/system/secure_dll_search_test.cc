/*
 * Tests SetUpSecureDllSearch, FolderHasDllFiles and RelaunchFromFreshFolder through
 * PlatformQueries overrides. When the system offers the search functions, fakes stand in for them
 * and g_calls records the flags they were given. When the system lacks them, the test executable
 * relaunches itself from a fresh temp folder and plays the copy, as system_main.cc does. Switches
 * added to the command line tell the copy what to do and which report file should receive its
 * folder. The report file shows that the copy ran and lets each test check that its folder was
 * removed.
 */
#include "system/secure_dll_search.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "base/file_util.h"
#include "base/scoped_handle.h"
#include "process/installer_command_line.h"
#include "scoped_temp_path.h"
#include "system_test_support.h"
#include "test_util.h"

namespace lite {
namespace {

// Stand-ins for the kernel32 functions, recording what they were asked.
struct Calls {
  // The fakes are plain WINAPI functions that cannot carry state, so they record into this global.
  DWORD search_mode = 0;
  DWORD directories = 0;
  bool mode_result = true;
  bool directories_result = true;
} g_calls;

BOOL WINAPI FakeSetSearchPathMode(DWORD flags) {
  g_calls.search_mode = flags;
  return g_calls.mode_result;
}

BOOL WINAPI FakeSetDefaultDllDirectories(DWORD flags) {
  g_calls.directories = flags;
  return g_calls.directories_result;
}

class ModernSystem : public PlatformQueries {
 public:
  // Only the two named functions are found; any other name gives null.
  void* GetKernel32Proc(const char* name) override {
    if (std::strcmp(name, "SetSearchPathMode") == 0)
      return reinterpret_cast<void*>(&FakeSetSearchPathMode);
    if (std::strcmp(name, "SetDefaultDllDirectories") == 0)
      return reinterpret_cast<void*>(&FakeSetDefaultDllDirectories);
    return nullptr;
  }
};

TEST(SecureDllSearchTest, UsesTheSystemRestrictionsWhenPresent) {
  struct Case {
    bool mode_ok, directories_ok;
    int result;
    DWORD directories_flags;  // 0: not called
  };
  // SetDefaultDllDirectories is called only after SetSearchPathMode succeeds, and only both
  // succeeding gives kSecureSearchInForce. A failure gives kSecureSearchNotSet.
  const Case cases[] = {
      {true, true, kSecureSearchInForce, 0x800},
      {false, true, kSecureSearchNotSet, 0},
      {true, false, kSecureSearchNotSet, 0x800},
  };
  for (const auto& c : cases) {
    // The global is reset per case, so each case's flags come from its own call.
    g_calls = Calls{0, 0, c.mode_ok, c.directories_ok};
    ModernSystem system;
    ScopedPlatformQueriesOverride scope(&system);
    int exit_code = 77;
    EXPECT_EQ(SetUpSecureDllSearch(&exit_code), c.result);
    // Whatever the result, exit_code is set to 0 when no relaunch happens.
    EXPECT_EQ(exit_code, 0);
    // SetSearchPathMode is always called first, with the same flags.
    EXPECT_EQ(g_calls.search_mode, 0x8001u);
    EXPECT_EQ(g_calls.directories, c.directories_flags);
  }
}

// The real kernel32 of the machine running the tests offers both functions.
TEST(SecureDllSearchTest, RealSystemRestrictsTheSearchOrder) {
  int exit_code = 77;
  EXPECT_EQ(SetUpSecureDllSearch(&exit_code), kSecureSearchInForce);
  EXPECT_EQ(exit_code, 0);
}

TEST(SecureDllSearchTest, FindsOnlyDllFilesDirectlyInTheFolder) {
  ScopedTempFolder folder;
  EXPECT_FALSE(FolderHasDllFiles(folder.path().c_str()));
  // A folder named like a DLL, a DLL nested inside it and a text file do not count. Only a file
  // directly in the folder counts, and VERSION.DLL shows that the extension match ignores case.
  ASSERT_TRUE(CreateDirectoryWithAncestors(folder.Child(L"folder.dll\\inner.dll")));
  ASSERT_TRUE(WriteWholeFile(folder.Child(L"notes.txt"), ""));
  EXPECT_FALSE(FolderHasDllFiles(folder.path().c_str()));
  ASSERT_TRUE(WriteWholeFile(folder.Child(L"VERSION.DLL"), ""));
  EXPECT_TRUE(FolderHasDllFiles(folder.path().c_str()));
}

// Older systems: the test executable relaunches itself from a fresh folder
// and plays the copy (see system_main.cc).
class RelaunchTest : public testing::Test {
 protected:
  // The copy inherits the switches it is started with; they tell it what
  // to do and where to report its folder.
  int Relaunch(const char* instruction, const std::wstring& value, int* exit_code) {
    // The copy starts with this process's switches plus the ones added here.
    InstallerCommandLine command_line = InstallerCommandLine::ForCurrentProcess();
    command_line.AppendSwitch("report", report_);
    command_line.AppendSwitch(instruction, value);
    // The old-system override makes SetUpSecureDllSearch choose the relaunch.
    NoSecureSearchFunctions old_system;
    ScopedPlatformQueriesOverride scope(&old_system);
    return SetUpSecureDllSearch(command_line, exit_code);
  }
  std::wstring CopyFolder() const { return UTF8ToWide(ReadWholeFile(report_)); }

  ScopedTempFolder folder_;
  // Declared after folder_, so the folder it lives in exists when the path is built.
  const std::wstring report_ = folder_.Child(L"copy folder.txt");
};

TEST_F(RelaunchTest, CopyRunsTheInstallationAndItsExitCodeIsForwarded) {
  int exit_code = 0;
  // The copy succeeds and returns the value of copy-exit, which is forwarded through exit_code.
  EXPECT_EQ(Relaunch("copy-exit", L"1234", &exit_code), kSecureSearchCopyFinished);
  EXPECT_EQ(exit_code, 1234);
  const std::wstring copy_folder = CopyFolder();
  ASSERT_FALSE(copy_folder.empty());
  // rfind with a position of 0 checks only whether the path starts with the temp folder.
  EXPECT_EQ(copy_folder.rfind(GetTempFolder(), 0), 0u) << "copy runs from the temp folder";
  EXPECT_FALSE(PathExists(copy_folder)) << "the fresh folder is removed afterwards";
}

TEST_F(RelaunchTest, CopyThatFindsDllsStopsTheInstaller) {
  int exit_code = 0;
  // The copy plants a DLL, finds it and exits with -200. The parent forwards that code and stops
  // the installer.
  EXPECT_EQ(Relaunch("plant-dll", L"", &exit_code), kSecureSearchStop);
  EXPECT_EQ(exit_code, -200);
  EXPECT_FALSE(PathExists(CopyFolder()));
}

// Whose exit code cannot be read.
class ExitCodeUnreadable : public NoSecureSearchFunctions {
 public:
  bool GetProcessExitCode(void*, uint32_t*) override { return false; }
};

TEST_F(RelaunchTest, FailuresBeforeTheCopyRuns) {
  ScopedTempFolder temp;
  const std::wstring text_file = temp.Child(L"not a program.exe");
  ASSERT_TRUE(WriteWholeFile(text_file, "no executable image"));
  struct Case {
    const char* name;
    std::wstring temp_path;
    std::wstring exe_path;
  };
  // The cases are a temp folder that does not exist, an executable to copy that is absent, and a
  // copied file that cannot run. The fresh folder may be created before the failure.
  const Case cases[] = {
      {"no folder for the copy", temp.Child(L"missing\\"), GetExecutablePath()},
      {"copy fails", temp.path() + L"\\", temp.Child(L"absent.exe")},
      {"copy cannot start", temp.path() + L"\\", text_file},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallerCommandLine command_line = InstallerCommandLine::ForCurrentProcess();
    command_line.AppendSwitch("report", report_);
    command_line.AppendSwitch("copy-exit", L"1234");
    int exit_code = 77;
    {
      // The temp path override is confined to this block, so it is undone before the next case.
      ScopedTempPath temp_path(c.temp_path);
      EXPECT_EQ(RelaunchFromFreshFolder(command_line, c.exe_path, &exit_code),
                kSecureSearchNotSet);
    }
    // Failures before the copy runs leave exit_code untouched.
    EXPECT_EQ(exit_code, 77);
    EXPECT_FALSE(FileExists(report_)) << "no copy ran";
    // The fresh folder does not outlive the failure.
    WIN32_FIND_DATAW data;
    // The fresh folders share this prefix, so finding none shows the failed attempt removed its
    // folder.
    ScopedFindHandle find(::FindFirstFileW((temp.path() + L"\\lite_installer_*").c_str(), &data));
    EXPECT_FALSE(find.is_valid());
  }
}

TEST_F(RelaunchTest, CopyWhoseExitCodeCannotBeReadStopsTheInstaller) {
  InstallerCommandLine command_line = InstallerCommandLine::ForCurrentProcess();
  command_line.AppendSwitch("report", report_);
  command_line.AppendSwitch("copy-exit", L"1234");
  ExitCodeUnreadable system;
  ScopedPlatformQueriesOverride scope(&system);
  int exit_code = 77;
  // The copy ran but its exit code cannot be read, so the installer stops and exit_code is 0.
  EXPECT_EQ(SetUpSecureDllSearch(command_line, &exit_code), kSecureSearchStop);
  EXPECT_EQ(exit_code, 0);
  const std::wstring copy_folder = CopyFolder();
  EXPECT_FALSE(copy_folder.empty()) << "the copy ran";
  EXPECT_FALSE(PathExists(copy_folder));
}

}  // namespace
}  // namespace lite
