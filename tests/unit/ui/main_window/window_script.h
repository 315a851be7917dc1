#ifndef LITE_TESTS_UNIT_UI_MAIN_WINDOW_WINDOW_SCRIPT_H_
#define LITE_TESTS_UNIT_UI_MAIN_WINDOW_WINDOW_SCRIPT_H_

#include <windows.h>

#include <functional>
#include <utility>
#include <vector>

#include "config/brand_info.h"
#include "map_distrib_params.h"
#include "ui/main_window/main_window.h"

namespace lite {

inline void PostRegistered(HWND handle, const wchar_t* name, WPARAM wparam = 0) {
  ::PostMessageW(handle, ::RegisterWindowMessageW(name), wparam, 0);
}

// The real window (template 1001) without an installer. A second thread
// plays the installer thread and the setup: it waits for the window, then
// runs each step, so observer calls arrive from another thread as they do
// in a run. A step returns whether the window is to be still open after it.
class WindowScript {
 public:
  using Step = std::function<void(MainWindow& window, HWND handle)>;

  // |language|: the interface language, as the tag's "lang" gives it.
  explicit WindowScript(DistribParamsMap params = {}, const char* language = nullptr)
      : brand_(L""), params_(std::move(params)) {
    brand_.ApplyDefaults();
    if (language) brand_.SetInterfaceLanguage(language);
  }

  // RunModal's result; |open_after| gets, per step, whether the window was
  // still shown a moment after the step.
  INT_PTR Run(const std::vector<Step>& steps, std::vector<bool>* open_after) {
    MainWindow window(&brand_, &params_, false);
    steps_ = &steps;
    window_ = &window;
    open_after_ = open_after;
    const HANDLE thread = ::CreateThread(nullptr, 0, &WindowScript::Play, this, 0, nullptr);
    const INT_PTR result = window.RunModal(nullptr);
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
    return result;
  }

 private:
  static DWORD WINAPI Play(void* self) {
    auto* script = static_cast<WindowScript*>(self);
    HWND handle = nullptr;
    for (int i = 0; i < 1000; ++i) {
      handle = script->window_->GetWindowHandle();
      if (handle && ::IsWindowVisible(handle)) break;
      ::Sleep(10);
    }
    // A hidden window may still be waiting for the flow's end: steps go on
    // until it is destroyed.
    for (const Step& step : *script->steps_) {
      if (!::IsWindow(handle)) break;
      step(*script->window_, handle);
      // Lets the window's thread take what was posted. The last step ends
      // the window, at Wine's pace when a dialog over it must go first.
      const bool last = &step == &script->steps_->back();
      for (int waited = 0; waited < (last ? 5000 : 150); waited += 50) {
        ::Sleep(50);
        if (waited >= 100 && !(::IsWindow(handle) && ::IsWindowVisible(handle))) break;
      }
      script->open_after_->push_back(::IsWindow(handle) && ::IsWindowVisible(handle));
    }
    // A case whose window wrongly stays must fail, not hang the suite: the
    // setup's close message ends the window and any question over it.
    if (::IsWindow(handle) && ::IsWindowVisible(handle)) {
      PostRegistered(handle, L"zelmar.lite.close_window");
    }
    return 0;
  }

  BrandInfo brand_;
  MapDistribParams params_;
  const std::vector<Step>* steps_ = nullptr;
  MainWindow* window_ = nullptr;
  std::vector<bool>* open_after_ = nullptr;
};

}  // namespace lite

#endif  // LITE_TESTS_UNIT_UI_MAIN_WINDOW_WINDOW_SCRIPT_H_
