#include "ui/graphics/ui_runtime.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <gdiplus.h>
#include <imm.h>
#include <process.h>

namespace lite {

UiRuntime::UiRuntime(Task task, void* context) : task_(task), task_context_(context) {
  // No window of ours takes text, and an input method would give every GUI
  // thread a hidden window of its own, made with its first window: a tenth
  // of the time to the first frame. Only windows made after this call are
  // spared, hence first.
  ::ImmDisableIME(static_cast<DWORD>(-1));
  // Makes this thread a GUI thread before the first window exists.
  ::DefWindowProcW(nullptr, WM_NULL, 0, 0);
  display_loaded_.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  // Done by WaitUntilReady instead when the thread cannot start.
  loader_.reset(reinterpret_cast<HANDLE>(
      ::_beginthreadex(nullptr, 0, &UiRuntime::LoadGraphics, this, 0, nullptr)));
}

UiRuntime::~UiRuntime() {
  // Never waited for: the thread may still be loading; COM was never started.
  if (loader_) ::WaitForSingleObject(loader_.get(), INFINITE);
  if (gdiplus_token_) Gdiplus::GdiplusShutdown(gdiplus_token_);
  if (com_initialized_) ::CoUninitialize();
}

void UiRuntime::OpenDisplayConnection() {
  if (!loader_ || !display_loaded_) return;
  // Not while the driver loads: a thread asking for it while another one
  // loaded it hung under Wine in trials.
  const HANDLE handles[] = {display_loaded_.get(), loader_.get()};
  if (::WaitForMultipleObjects(2, handles, FALSE, INFINITE) != WAIT_OBJECT_0) return;
  POINT ignored;
  ::GetCursorPos(&ignored);
}

void UiRuntime::WaitUntilReady() {
  if (ready_) return;
  ready_ = true;
  if (loader_) {
    ::WaitForSingleObject(loader_.get(), INFINITE);
    loader_.reset();
  } else {
    LoadGraphics(this);
  }
  // After the loading thread: COM's hidden window made beside it is the
  // deadlock in the header.
  com_initialized_ = SUCCEEDED(::CoInitialize(nullptr));
}

// static
unsigned __stdcall UiRuntime::LoadGraphics(void* self) {
  auto* runtime = static_cast<UiRuntime*>(self);
  // The first query of the screen loads the display driver.
  if (HDC screen = ::GetDC(nullptr)) ::ReleaseDC(nullptr, screen);
  if (runtime->display_loaded_) ::SetEvent(runtime->display_loaded_.get());
  // The classes are registered for the whole process, whichever thread asks.
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LINK_CLASS | ICC_PROGRESS_CLASS};
  ::InitCommonControlsEx(&controls);
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) {
    runtime->gdiplus_token_ = token;
  }
  if (runtime->task_) runtime->task_(runtime->task_context_);
  return 0;
}

}  // namespace lite
