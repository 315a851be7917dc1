#ifndef LITE_UI_GRAPHICS_UI_RUNTIME_H_
#define LITE_UI_GRAPHICS_UI_RUNTIME_H_

#include <cstdint>

#include "base/scoped_handle.h"

namespace lite {

// COM for the thread, the common controls the window uses and GDI+, for
// the life of a normal installation. Shut down in reverse order. Input
// methods are off for the whole process from construction on.
//
// The display driver, the common controls and GDI+ load on a thread of
// their own, started on construction; that thread then runs the caller's
// task, if any (reading the configuration), while the caller opens its
// own display connection. Loading them makes a process's first GUI
// thread. Nothing on the caller's thread may touch windows, pictures or
// COM before WaitUntilReady(), but for OpenDisplayConnection(): Wine
// deadlocks a thread becoming a GUI thread against another one
// registering window classes.
class UiRuntime {
 public:
  using Task = void (*)(void* context);

  UiRuntime() : UiRuntime(nullptr, nullptr) {}
  // |task| runs on the loading thread once the libraries are loaded, or
  // on the caller's in WaitUntilReady when that thread cannot start.
  UiRuntime(Task task, void* context);
  UiRuntime(const UiRuntime&) = delete;
  UiRuntime& operator=(const UiRuntime&) = delete;
  ~UiRuntime();

  // For a thread that is about to show a window. Under Wine a thread's
  // first window opens the thread's own connection to the display server,
  // a fifth of the time to the first frame; its first cursor query does
  // it too, so this asks for the cursor once the loading thread has the
  // display driver, and the connection opens while that thread goes on.
  // Elsewhere it costs a cursor query.
  void OpenDisplayConnection();

  // Waits for the loading thread (and its task), then initialises COM for
  // this thread. Does nothing once done.
  void WaitUntilReady();

  // Meaningful once ready.
  bool gdiplus_started() const { return gdiplus_token_ != 0; }

 private:
  static unsigned __stdcall LoadGraphics(void* self);

  Task task_;
  void* task_context_;
  // Set by the loading thread once the display driver is in.
  ScopedHandle display_loaded_;
  ScopedHandle loader_;
  bool ready_ = false;
  bool com_initialized_ = false;
  uintptr_t gdiplus_token_ = 0;
};

}  // namespace lite

#endif  // LITE_UI_GRAPHICS_UI_RUNTIME_H_
