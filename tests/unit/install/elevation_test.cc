// The elevated restart: when it is asked for, how the copy is started, the
// parent's handle on the copy and the copy's progress forwarding. Copies
// are played by the test setup program; the prompt's answer is scripted.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/file_util.h"
#include "base/string_conversion.h"
#include "install/elevated_installer_process.h"
#include "install/elevated_progress_proxy.h"
#include "install/install_test_support.h"
#include "install/installer.h"
#include "net/installer_statistics.h"
#include "test_util.h"

namespace lite {
namespace {

// The wait given to every ElevatedInstallerProcess here; copies that never end are terminated by
// EnsureProcessFinished, so a short value keeps those cases quick.
constexpr DWORD kShortFinishWaitMs = 200;

std::wstring TestSetupPath() {
  // The fixture lies in a fixtures folder beside the test executable's folder, under the same
  // parent.
  return DirName(ExecutableFolder()) + L"\\fixtures\\test_setup.exe";
}

// Statistics sink that ignores what it is given.
void DropStatistics(const std::wstring&) {}

// Starts the test setup; |suspended| plays a copy that never ends.
ScopedHandle StartCopy(const std::wstring& switches, bool suspended = false) {
  // The program path is quoted so it parses as one word even with spaces, and CreateProcessW may
  // write to the command buffer, so it gets a mutable pointer. A suspended copy's thread is never
  // resumed, so it runs until it is terminated.
  std::wstring command = L"\"" + TestSetupPath() + L"\" " + switches;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  if (!::CreateProcessW(TestSetupPath().c_str(), &command[0], nullptr, nullptr, FALSE,
                        suspended ? CREATE_SUSPENDED : 0, nullptr, nullptr, &startup, &info)) {
    ADD_FAILURE() << "cannot start the test setup";
    return ScopedHandle();
  }
  ::CloseHandle(info.hThread);
  return ScopedHandle(info.hProcess);
}

HANDLE Duplicate(HANDLE handle) {
  // Makes a second handle to the same process, so the code under test can own and close one while
  // the test still waits on the other; the result is null if duplication fails.
  HANDLE copy = nullptr;
  ::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
  return copy;
}

// A zero timeout polls the state without waiting.
bool IsSignalled(HANDLE event) { return ::WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

// The test's own view of the handshake's events, opened while the object
// under test holds them.
struct ObservedEvents {
  // Opened with SYNCHRONIZE only; a handle is invalid when no event of that name exists, which is
  // how the tests check that an event is gone.
  explicit ObservedEvents(const std::string& id)
      : go(::OpenEventA(SYNCHRONIZE, FALSE, ElevatedGoEventName(id).c_str())),
        cancel(::OpenEventA(SYNCHRONIZE, FALSE, ElevatedCancelEventName(id).c_str())) {}
  ScopedHandle go;
  ScopedHandle cancel;
};

// The handshake id the copy was given on its command line.
std::string HandshakeIdOf(const std::wstring& parameters) {
  // The parameters begin with a space and carry no program word, so an "x" is put first to be
  // parsed as the program.
  return InstallerCommandLine::FromString(L"x" + parameters)
      .GetSwitchValueASCII("elevation-handshake");
}

class ElevationTest : public testing::Test {
 protected:
  void SetUp() override {
    // Points the fixture's record variable at a file in this test's temp folder; TearDown clears
    // it so later tests do not inherit it.
    ASSERT_TRUE(FileExists(TestSetupPath())) << "build the test_setup target";
    ::SetEnvironmentVariableW(L"LITE_TEST_SETUP_RECORD", folder_.Child(L"record.json").c_str());
  }
  void TearDown() override { ::SetEnvironmentVariableW(L"LITE_TEST_SETUP_RECORD", nullptr); }

  ScopedTempFolder folder_;
};

// An installer whose elevation prompt is answered by the test.
class PromptedInstaller : public Installer {
 public:
  explicit PromptedInstaller(const std::wstring& switches)
      : Installer(nullptr, nullptr, nullptr, false,
                  InstallerCommandLine::FromString(L"\"C:\\dl\\lite installer.exe\" " + switches),
                  std::make_unique<InstallerStatistics>(&DropStatistics)) {}

  // 0: the prompt is accepted and a test setup plays the copy; otherwise
  // ShellExecuteExW fails with this hInstApp and |prompt_last_error|.
  INT_PTR prompt_error = 0;
  DWORD prompt_last_error = ERROR_CANCELLED;
  // The handshake id the copy is made with; empty: a fresh random one.
  std::string handshake_id;
  // Counts calls to ShellExecuteRunAs; the seen_ fields keep the last call's input, with strings
  // copied out because |seen| holds only pointers.
  int prompts = 0;
  SHELLEXECUTEINFOW seen = {};
  std::wstring seen_file;
  std::wstring seen_parameters;
  std::wstring seen_verb;
  // The owner window is inspected during the call, since a failed restart destroys it.
  bool owner_was_window = false;
  RECT owner_rect = {};
  LONG_PTR owner_style = 0;
  LONG_PTR owner_ex_style = 0;

 protected:
  bool ShellExecuteRunAs(SHELLEXECUTEINFOW* info) override {
    ++prompts;
    seen = *info;
    seen_file = info->lpFile;
    seen_parameters = info->lpParameters;
    seen_verb = info->lpVerb;
    owner_was_window = ::IsWindow(info->hwnd) != FALSE;
    ::GetWindowRect(info->hwnd, &owner_rect);
    owner_style = ::GetWindowLongPtrW(info->hwnd, GWL_STYLE);
    owner_ex_style = ::GetWindowLongPtrW(info->hwnd, GWL_EXSTYLE);
    // A refusal is played the way ShellExecuteExW reports one: it returns false with hInstApp and
    // the last error set.
    if (prompt_error != 0) {
      info->hInstApp = reinterpret_cast<HINSTANCE>(prompt_error);
      ::SetLastError(prompt_last_error);
      return false;
    }
    // Otherwise a real fixture process that exits with 0 plays the copy, and its handle is passed
    // back as SEE_MASK_NOCLOSEPROCESS would pass it.
    info->hProcess = StartCopy(L"--test-setup-exit-code=0").release();
    return info->hProcess != nullptr;
  }
  std::unique_ptr<ElevatedInstallerProcess> CreateElevatedInstallerProcess() override {
    // Passes the short wait, and a fixed handshake id when a test has set one.
    return std::make_unique<ElevatedInstallerProcess>(
        kShortFinishWaitMs, handshake_id.empty() ? NewHandshakeId() : handshake_id);
  }
};

// Each case fakes group membership, system version and elevation, then checks the decision and the
// single info line explaining a refusal, or that no line was logged when the restart is needed.
TEST_F(ElevationTest, WhenTheRestartIsNeeded) {
  const struct {
    const char* name;
    bool admin_group;
    uint32_t windows_major;
    bool running_as_admin;
    const wchar_t* switches;
    bool expected;
    const char* line;
  } cases[] = {
      {"administrator", true, 10, false, L"", true, nullptr},
      // 6.1: the oldest system the prompt is asked on in practice.
      {"Windows 7", true, 6, false, L"", true, nullptr},
      {"standard user", false, 10, false, L"", false, "User is not in admin group."},
      {"before Vista", true, 5, false, L"", false,
       "Windows version is not suitable for elevated restart."},
      {"maintenance call", true, 10, false, L"--update-setup-exe", false,
       "Found non install-switch:update-setup-exe"},
      // The first of the list wins, not the first in the command line.
      {"two maintenance switches", true, 10, false, L"--pttw0 --patch", false,
       "Found non install-switch:patch"},
      {"already the copy", true, 10, false, L"--run-as-admin", false,
       "Run-as-admin functionality is already enabled."},
      {"silent", true, 10, false, L"--silent", false,
       "Elevated run is necessary but silent instalation is requested - UAC will not be shown."},
      {"silent, already elevated", true, 10, true, L"--silent", true, nullptr},
      {"silent with prompts allowed", true, 10, false, L"--silent --uac-enabled", true, nullptr},
      {"semi-silent", true, 10, false, L"--semi-silent", true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatformQueries platform;
    platform.admin_group = c.admin_group;
    // Minor version 1 in each case: major 6 gives 6.1 and major 5 gives 5.1.
    platform.version = {c.windows_major, 1, 2600, 0};
    platform.running_as_admin = c.running_as_admin;
    // The override ends with the iteration, so each case sees only its own fake.
    ScopedPlatformQueriesOverride scope(&platform);
    ScopedLogCapture log;
    PromptedInstaller installer(c.switches);
    EXPECT_EQ(installer.NeedStartThisProcessAsAdmin(), c.expected);
    const std::vector<std::string> lines = LinesOf(log, {"NeedStartThisProcessAsAdmin"});
    if (c.line) {
      EXPECT_EQ(lines, std::vector<std::string>{std::string("I NeedStartThisProcessAsAdmin: ") +
                                                c.line});
    } else {
      EXPECT_TRUE(lines.empty()) << log.Dump();
    }
  }
}

TEST_F(ElevationTest, AcceptedPromptStartsTheCopyWithTheProvisionalSetupLine) {
  PromptedInstaller installer(L"--distr-info-params=uac=1");
  ASSERT_TRUE(installer.RestartAsAdmin());
  EXPECT_FALSE(installer.uac_declined());

  EXPECT_EQ(installer.seen_verb, L"runas");
  // The running image, whatever its command line's first word says.
  EXPECT_EQ(installer.seen_file, GetExecutablePath());
  // SEE_MASK_NOCLOSEPROCESS is what hands back the copy's process handle.
  EXPECT_EQ(installer.seen.fMask & SEE_MASK_NOCLOSEPROCESS, static_cast<ULONG>(SEE_MASK_NOCLOSEPROCESS));
  EXPECT_EQ(installer.seen.nShow, SW_SHOW);
  // Parameters only, each switch after a space; the setup line is one
  // quoted value that names the placeholder archive.
  const std::wstring& parameters = installer.seen_parameters;
  ASSERT_FALSE(parameters.empty());
  EXPECT_EQ(parameters[0], L' ');
  // Parsed after an "x", as in HandshakeIdOf; the copy is told it runs as admin and which process
  // is its parent, and it keeps the parent's own switches.
  const InstallerCommandLine copy = InstallerCommandLine::FromString(L"x" + parameters);
  EXPECT_TRUE(copy.HasSwitch("run-as-admin"));
  EXPECT_EQ(copy.GetSwitchValue("parent-installer-process-id"),
            std::to_wstring(::GetCurrentProcessId()));
  EXPECT_EQ(copy.GetSwitchValue("distr-info-params"), L"uac=1");
  const InstallerCommandLine setup =
      InstallerCommandLine::FromString(copy.GetSwitchValue("setup-cmd-line"));
  EXPECT_EQ(setup.GetProgram(), L"fake_browser_arc");
  EXPECT_TRUE(setup.HasSwitch("progress-window"));
  EXPECT_FALSE(setup.HasSwitch("installerdata")) << "data files come with the go signal";
  EXPECT_FALSE(setup.HasSwitch("disable-uac"));

  // The prompt's owner: an invisible tool window in front.
  EXPECT_TRUE(installer.owner_was_window);
  // Zero width and height, so the owner never shows on screen.
  EXPECT_EQ(installer.owner_rect.right - installer.owner_rect.left, 0);
  EXPECT_EQ(installer.owner_rect.bottom - installer.owner_rect.top, 0);
  EXPECT_TRUE(installer.owner_style & WS_POPUP);
  EXPECT_TRUE(installer.owner_ex_style & WS_EX_TOOLWINDOW);

  // The handshake's events exist for the copy to open, under the random
  // part it was given.
  const std::string id = HandshakeIdOf(parameters);
  EXPECT_TRUE(IsHandshakeId(id)) << id;
  ObservedEvents events(id);
  EXPECT_TRUE(events.go.is_valid() && events.cancel.is_valid());
}

// ERROR_CANCELLED or ERROR_ACCESS_DENIED counts as a refusal whatever hInstApp holds; a missing
// program is a failure but not a refusal.
TEST_F(ElevationTest, RefusedOrFailedPrompt) {
  const struct {
    const char* name;
    INT_PTR error;
    DWORD last_error;
    bool declined;
  } cases[] = {
      // Windows documents ERROR_CANCELLED; hInstApp varies between shells.
      {"the user refused", SE_ERR_ACCESSDENIED, ERROR_CANCELLED, true},
      {"the user refused, another hInstApp", SE_ERR_DLLNOTFOUND, ERROR_CANCELLED, true},
      {"the user refused, an old shell", SE_ERR_ACCESSDENIED, ERROR_ACCESS_DENIED, true},
      {"the program was not found", SE_ERR_FNF, ERROR_FILE_NOT_FOUND, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PromptedInstaller installer(L"");
    installer.prompt_error = c.error;
    installer.prompt_last_error = c.last_error;
    EXPECT_FALSE(installer.RestartAsAdmin());
    EXPECT_EQ(installer.uac_declined(), c.declined);
    EXPECT_FALSE(::IsWindow(installer.seen.hwnd)) << "the prompt's owner is left behind";
    // No copy to wait for: the handshake's events are gone.
    EXPECT_FALSE(ObservedEvents(HandshakeIdOf(installer.seen_parameters)).go.is_valid());
    // Only a refused prompt makes later setup lines carry disable-uac.
    EXPECT_EQ(installer.BuildSetupCommandLine(L"C:\\t\\zb.tmp", true).HasSwitch("disable-uac"),
              c.declined);
  }
}

// The test keeps its own handle to the cancel event, so the event outlives the installer and its
// state can be read after destruction.
TEST_F(ElevationTest, LeavingBeforeTheGoSignalCancelsTheCopy) {
  ScopedHandle cancel;
  {
    PromptedInstaller installer(L"");
    ASSERT_TRUE(installer.RestartAsAdmin());
    // Takes the handle out of a temporary ObservedEvents so that it survives that object.
    cancel.reset(ObservedEvents(HandshakeIdOf(installer.seen_parameters)).cancel.release());
    ASSERT_TRUE(cancel.is_valid());
    EXPECT_FALSE(IsSignalled(cancel.get()));
  }
  EXPECT_TRUE(IsSignalled(cancel.get()));
}

// RunModule signals go, waits for the copy and succeeds only on exit code 0; exit_code() gives
// back -1 unchanged.
TEST_F(ElevationTest, RunModuleReportsTheCopysExitCode) {
  const struct {
    int exit_code;
    bool expected;
  } cases[] = {{0, true}, {3, false}, {-1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exit_code);
    ElevatedInstallerProcess process(kShortFinishWaitMs);
    ObservedEvents events(process.handshake_id());
    process.SetProcess(
        StartCopy(L"--test-setup-exit-code=" + std::to_wstring(c.exit_code)).release(), nullptr);
    // Manual-reset and unsignalled, so RunModule waits for the copy rather than stopping.
    ScopedHandle stop(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    EXPECT_EQ(process.RunModule(stop.get()), c.expected);
    EXPECT_TRUE(process.started());
    EXPECT_EQ(process.exit_code(), c.exit_code);
    EXPECT_TRUE(IsSignalled(events.go.get()));
    // The copy has already ended by itself, so EnsureProcessFinished has nothing to terminate.
    process.EnsureProcessFinished();
    EXPECT_FALSE(process.terminated());
    EXPECT_FALSE(IsSignalled(events.cancel.get())) << "a released copy is never cancelled";
  }
}

TEST_F(ElevationTest, StopEventLeavesAHungCopyToBeTerminated) {
  ScopedLogCapture log;
  // A suspended copy never ends and the stop event starts signalled, so RunModule gives up at once
  // with exit code -1 and leaves the copy running.
  ScopedHandle copy = StartCopy(L"", /*suspended=*/true);
  ASSERT_TRUE(copy.is_valid());
  ElevatedInstallerProcess process(kShortFinishWaitMs);
  // Duplicated so the test's handle stays usable whatever the process object does with its own.
  process.SetProcess(Duplicate(copy.get()), nullptr);
  ScopedHandle stop(::CreateEventW(nullptr, TRUE, TRUE, nullptr));
  EXPECT_FALSE(process.RunModule(stop.get()));
  EXPECT_EQ(process.exit_code(), -1);
  EXPECT_EQ(::WaitForSingleObject(copy.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));

  process.EnsureProcessFinished();
  EXPECT_TRUE(process.terminated());
  ASSERT_EQ(::WaitForSingleObject(copy.get(), 5000), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = 0;
  ::GetExitCodeProcess(copy.get(), &code);
  EXPECT_EQ(code, ElevatedInstallerProcess::kTerminatedExitCode) << "0 would read as success";
  // The two error lines come in this order, one from each call.
  EXPECT_EQ(LinesOf(log, {"RunModule", "EnsureProcessFinished"}),
            (std::vector<std::string>{
                "E RunModule: The elevated installer was terminated due to stop event.",
                "E EnsureProcessFinished: The elevated installer hangs and must be forcibly "
                "terminated."}));
}

// Destruction without a successful RunModule signals cancel, and after one it does not; either way
// the owner window passed to SetProcess is destroyed.
TEST_F(ElevationTest, DestructionCancelsOnlyACopyNeverReleased) {
  for (bool released : {false, true}) {
    SCOPED_TRACE(released);
    // The unreleased copy is suspended, so it can end only by being terminated; the released one
    // exits with 0.
    ScopedHandle copy = StartCopy(L"--test-setup-exit-code=0", /*suspended=*/!released);
    const HWND owner = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0,
                                         nullptr, nullptr, nullptr, nullptr);
    std::unique_ptr<ObservedEvents> events;
    {
      ElevatedInstallerProcess process(kShortFinishWaitMs);
      events = std::make_unique<ObservedEvents>(process.handshake_id());
      process.SetProcess(Duplicate(copy.get()), owner);
      if (released) {
        ScopedHandle stop(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        EXPECT_TRUE(process.RunModule(stop.get()));
      }
    }
    EXPECT_EQ(IsSignalled(events->cancel.get()), !released);
    EXPECT_FALSE(::IsWindow(owner));
    // A copy that did not end in time is terminated.
    EXPECT_EQ(::WaitForSingleObject(copy.get(), 5000), static_cast<DWORD>(WAIT_OBJECT_0));
  }
}

// Valid ids are exactly 32 lower-case hex digits, and two fresh ids differ.
TEST_F(ElevationTest, HandshakeIdsAreRandomHexOfTheirLength) {
  const std::string a = NewHandshakeId();
  const std::string b = NewHandshakeId();
  EXPECT_TRUE(IsHandshakeId(a)) << a;
  EXPECT_NE(a, b);
  const struct {
    std::string id;
    bool valid;
  } cases[] = {
      {std::string(32, 'a'), true},
      {"0123456789abcdef0123456789abcdef", true},
      {std::string(31, 'a'), false},
      {std::string(33, 'a'), false},
      {"0123456789ABCDEF0123456789abcdef", false},
      {"0123456789abcdef0123456789abcde\\", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsHandshakeId(c.id), c.valid) << c.id;
}

// Another process that made an event of the handshake's name first could
// release or cancel the copy: the parent then starts no copy at all.
TEST_F(ElevationTest, EventsThatExistAlreadyStopTheRestart) {
  // Each pass takes one of the two names first, with a manual-reset event of its own.
  for (bool go : {true, false}) {
    SCOPED_TRACE(go ? "go event taken" : "cancel event taken");
    const std::string id = NewHandshakeId();
    const std::string name = go ? ElevatedGoEventName(id) : ElevatedCancelEventName(id);
    ScopedHandle squatter(::CreateEventA(nullptr, TRUE, FALSE, name.c_str()));
    ASSERT_TRUE(squatter.is_valid());

    ScopedLogCapture log;
    // Creating the handshake finds the name taken, so the process is not ready and logs one error
    // line naming the event.
    ElevatedInstallerProcess process(kShortFinishWaitMs, id);
    EXPECT_FALSE(process.ready());
    EXPECT_EQ(LinesOf(log, {"ElevatedInstallerProcess"}),
              std::vector<std::string>{"E ElevatedInstallerProcess: The handshake event " + name +
                                       " already exists"});
    // The event it did make is closed again: nothing is left for a copy.
    const ObservedEvents left(id);
    // The squatted event is still held by the test, so only the other one is checked.
    EXPECT_FALSE(go ? left.cancel.is_valid() : left.go.is_valid());

    PromptedInstaller installer(L"");
    installer.handshake_id = id;
    // RestartAsAdmin fails before any prompt, and this does not count as a refusal.
    EXPECT_FALSE(installer.RestartAsAdmin());
    EXPECT_EQ(installer.prompts, 0) << "no copy may be started";
    EXPECT_FALSE(installer.uac_declined());
  }
}

// The proxy turns calls into messages posted to the parent window and hides its cancel button, the
// child with id 112.
TEST_F(ElevationTest, ProxyForwardsProgressToTheParentsWindow) {
  const HWND window = ::CreateWindowExW(0, L"STATIC", L"parent", WS_POPUP, 0, 0, 100, 100,
                                        nullptr, nullptr, nullptr, nullptr);
  const HWND cancel = ::CreateWindowExW(0, L"BUTTON", L"x", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                        window, reinterpret_cast<HMENU>(112), nullptr, nullptr);
  ASSERT_TRUE(window && cancel);
  ElevatedProgressProxy proxy(window);
  EXPECT_EQ(proxy.GetWindowHandle(), window);
  // Only SetProgressPercent and SetTimeLeft post at or above WM_APP: WM_APP + 100 with the
  // percent, and WM_APP + 101 with both time-left arguments.
  proxy.SetProgressPercent(40);
  proxy.SetTimeLeft(75, 2);
  proxy.SetProgress(0.5f);
  proxy.OnInstallFailed(5);
  proxy.OnInstallFinished(1);
  proxy.RemoveCancelButton();

  std::vector<std::vector<uintptr_t>> posted;
  MSG message;
  // The window belongs to this thread, so its posted messages wait in this thread's queue;
  // messages below WM_APP are skipped.
  while (::PeekMessageW(&message, window, 0, 0, PM_REMOVE)) {
    if (message.message >= WM_APP) {
      posted.push_back({message.message - WM_APP, message.wParam,
                        static_cast<uintptr_t>(message.lParam)});
    }
  }
  EXPECT_EQ(posted, (std::vector<std::vector<uintptr_t>>{{100, 40, 0}, {101, 75, 2}}));
  // The parent is never shown, so IsWindowVisible is false anyway; the cleared WS_VISIBLE style is
  // what shows the button was hidden.
  EXPECT_TRUE(::IsWindowVisible(cancel) == FALSE &&
              (::GetWindowLongPtrW(cancel, GWL_STYLE) & WS_VISIBLE) == 0);
  ::DestroyWindow(window);
}

}  // namespace
}  // namespace lite
