#ifndef LITE_TESTS_COMMON_SCOPED_TEMP_PATH_H_
#define LITE_TESTS_COMMON_SCOPED_TEMP_PATH_H_

#include <windows.h>

#include <string>

namespace lite {

// Points the temporary folder (TMP and TEMP, which GetTempPathW reads and
// child processes inherit) somewhere else for one scope.
class ScopedTempPath {
 public:
  explicit ScopedTempPath(const std::wstring& path) {
    for (int i = 0; i < 2; ++i) {
      wchar_t buffer[MAX_PATH] = {};
      saved_[i] = ::GetEnvironmentVariableW(kNames[i], buffer, MAX_PATH) ? buffer : L"";
      ::SetEnvironmentVariableW(kNames[i], path.c_str());
    }
  }
  ~ScopedTempPath() {
    for (int i = 0; i < 2; ++i) {
      ::SetEnvironmentVariableW(kNames[i], saved_[i].empty() ? nullptr : saved_[i].c_str());
    }
  }
  ScopedTempPath(const ScopedTempPath&) = delete;
  ScopedTempPath& operator=(const ScopedTempPath&) = delete;

 private:
  static constexpr const wchar_t* kNames[2] = {L"TMP", L"TEMP"};
  std::wstring saved_[2];
};

}  // namespace lite

#endif  // LITE_TESTS_COMMON_SCOPED_TEMP_PATH_H_
