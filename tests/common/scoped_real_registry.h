#ifndef LITE_TESTS_COMMON_SCOPED_REAL_REGISTRY_H_
#define LITE_TESTS_COMMON_SCOPED_REAL_REGISTRY_H_

#include <windows.h>

#include "scoped_registry_redirect.h"

namespace lite {

// Lifts this process's redirection of HKEY_CURRENT_USER for one scope, for
// tests about the real hive (its 32- and 64-bit views) or about child
// processes, which always see the real hive. Whatever such a test writes
// there must be its own (a name no other process uses) and taken back.
class ScopedRealRegistry {
 public:
  ScopedRealRegistry() : view_(ScopedRegistryRedirect::InForce(HKEY_CURRENT_USER)) {
    ok_ = ScopedRegistryRedirect::Redirect(HKEY_CURRENT_USER, nullptr);
  }
  ~ScopedRealRegistry() {
    if (ok_) ScopedRegistryRedirect::Redirect(HKEY_CURRENT_USER, view_);
  }
  ScopedRealRegistry(const ScopedRealRegistry&) = delete;
  ScopedRealRegistry& operator=(const ScopedRealRegistry&) = delete;

  bool ok() const { return ok_; }

 private:
  HKEY view_;
  bool ok_ = false;
};

}  // namespace lite

#endif  // LITE_TESTS_COMMON_SCOPED_REAL_REGISTRY_H_
