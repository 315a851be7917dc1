#ifndef LITE_UI_GRAPHICS_UI_RUNTIME_H_
#define LITE_UI_GRAPHICS_UI_RUNTIME_H_

#include <cstdint>

#include "base/scoped_handle.h"

namespace lite {

// COM for the thread, the common controls the window uses and GDI+, for
// the life of a normal installation. Shut down in reverse order. Input
// methods are off for the whole process from construction on.
//
// The common controls and GDI+ load on a thread of their own, started on
// construction, while the caller reads its configuration: loading them
// makes a process's first GUI thread, which costs about as long as that
// reading. Nothing on the caller's thread may touch windows, pictures or
// COM before WaitUntilReady(): Wine deadlocks a thread becoming a GUI
// thread against another one registering window classes.
class UiRuntime {
 public:
  UiRuntime();
  UiRuntime(const UiRuntime&) = delete;
  UiRuntime& operator=(const UiRuntime&) = delete;
  ~UiRuntime();

  // Waits for the loading thread, then initialises COM for this thread.
  // Does nothing once done.
  void WaitUntilReady();

  // Meaningful once ready.
  bool gdiplus_started() const { return gdiplus_token_ != 0; }

 private:
  static unsigned __stdcall LoadGraphics(void* self);

  ScopedHandle loader_;
  bool ready_ = false;
  bool com_initialized_ = false;
  uintptr_t gdiplus_token_ = 0;
};

}  // namespace lite

#endif  // LITE_UI_GRAPHICS_UI_RUNTIME_H_
