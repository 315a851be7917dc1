#ifndef LITE_TESTS_COMMON_TEST_ISOLATION_H_
#define LITE_TESTS_COMMON_TEST_ISOLATION_H_

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "base/scoped_handle.h"
#include "scoped_registry_redirect.h"
#include "scoped_temp_path.h"

namespace lite {

// Gives every test of a unit-test executable state no other test sees,
// whichever executables run beside it in the one Wine prefix:
//  - HKEY_CURRENT_USER redirected to a fresh key of its own;
//  - TMP and TEMP naming a fresh folder of its own, and the user's AppData
//    folders (through the redirected shell-folder values) inside it;
//  - every process it started, and their children, ended when it ends.
// The executable itself runs in a job object, which finds its descendants;
// whatever is left when the run ends is ended too, and its standard handles
// are not inherited, so that no straggler keeps the test runner's output
// pipe open.
class TestIsolation : public testing::EmptyTestEventListener {
 public:
  // Call after testing::InitGoogleTest.
  static void Install();

  // The folder the running test owns ("<temp>\lite_unit_<pid>\<n>"),
  // without a trailing backslash.
  static std::wstring TestFolder();

  void OnTestStart(const testing::TestInfo& test) override;
  void OnTestEnd(const testing::TestInfo& test) override;
  void OnTestProgramEnd(const testing::UnitTest& unit_test) override;

 private:
  TestIsolation();

  std::set<DWORD> ProcessesInJob() const;
  // |test| names the culprit; null at the end of the run.
  void EndProcessesStartedSince(const std::set<DWORD>& before, const testing::TestInfo* test);

  ScopedHandle job_;
  std::wstring root_;  // this executable's folder under the real TEMP
  unsigned serial_ = 0;
  std::wstring folder_;
  std::unique_ptr<ScopedTempPath> temp_path_;
  std::unique_ptr<ScopedRegistryRedirect> registry_;
  std::set<DWORD> processes_at_start_;
};

}  // namespace lite

#endif  // LITE_TESTS_COMMON_TEST_ISOLATION_H_
