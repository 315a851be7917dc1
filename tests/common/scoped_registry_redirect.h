#ifndef LITE_TESTS_COMMON_SCOPED_REGISTRY_REDIRECT_H_
#define LITE_TESTS_COMMON_SCOPED_REGISTRY_REDIRECT_H_

#include <windows.h>

#include <string>

#include "base/scoped_hkey.h"

namespace lite {

// Points |root| (HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE) of this process at
// a scratch key under HKEY_CURRENT_USER that is thrown away afterwards, so
// that one test's registry state never leaks into another. Redirections
// nest: the one in force before (the per-test view, see test_isolation.h)
// holds the scratch key and comes back when this one ends. Child processes
// still see the real key.
class ScopedRegistryRedirect {
 public:
  ScopedRegistryRedirect(HKEY root, const std::wstring& name)
      : root_(root), previous_(Current(root)) {
    path_ = L"Software\\LiteInstallerTests\\" + name + L"_" +
            std::to_wstring(::GetCurrentProcessId());
    ::RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    ok_ = ::RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, key_.receive(), nullptr) == ERROR_SUCCESS &&
          Redirect(root_, key_.get());
  }
  ~ScopedRegistryRedirect() {
    if (ok_) Redirect(root_, previous_);
    key_.reset();
    // Under the view the scratch key was made in.
    ::RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
  }
  ScopedRegistryRedirect(const ScopedRegistryRedirect&) = delete;
  ScopedRegistryRedirect& operator=(const ScopedRegistryRedirect&) = delete;

  // Whether the redirection is in force.
  bool ok() const { return ok_; }
  // The scratch key |root| now stands for.
  HKEY key() const { return key_.get(); }

  // The key |root| is redirected to in this process; null for the real one.
  static HKEY InForce(HKEY root) { return Current(root); }
  // Points |root| at |key| (null: the real one) and keeps track of it; every
  // redirection in the tests goes through here, so that InForce stays true.
  static bool Redirect(HKEY root, HKEY key) {
    if (::RegOverridePredefKey(root, key) != ERROR_SUCCESS) return false;
    Current(root) = key;
    return true;
  }

 private:
  // Windows cannot be asked for a redirection, so they keep track themselves.
  static HKEY& Current(HKEY root) {
    static HKEY current_user = nullptr;
    static HKEY local_machine = nullptr;
    return root == HKEY_LOCAL_MACHINE ? local_machine : current_user;
  }

  HKEY root_;
  HKEY previous_;
  std::wstring path_;
  ScopedHKey key_;
  bool ok_ = false;
};

}  // namespace lite

#endif  // LITE_TESTS_COMMON_SCOPED_REGISTRY_REDIRECT_H_
