#ifndef LITE_UI_MAIN_WINDOW_MAIN_WINDOW_INTERNAL_H_
#define LITE_UI_MAIN_WINDOW_MAIN_WINDOW_INTERNAL_H_

// What the files of MainWindow share, and nothing else includes.

#include <windows.h>

#include "config/distrib_params.h"

namespace lite {
namespace main_window_internal {

constexpr UINT_PTR kProgressTimer = 100;
constexpr UINT kProgressTimerPeriodMs = 20;
// Set again by the first paint: timers come only once nothing is left to
// paint, so it then marks the end of the first frame. Until then it waits
// this long, for a window that is never painted.
constexpr UINT_PTR kFirstFrameTimer = 101;
constexpr UINT kFirstFrameLatestMs = 2000;
constexpr COLORREF kBlack = RGB(0, 0, 0);

inline const DistribParams& ParamsOrEmpty(const DistribParams* params) {
  static const DistribParams* const kNoParams = new DistribParams();
  return params ? *params : *kNoParams;
}

inline void PlaceControl(HWND control, const RECT& rect, UINT flags = 0) {
  ::SetWindowPos(control, nullptr, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE | flags);
}

inline void DestroyControls(HWND window, int id) {
  while (const HWND control = ::GetDlgItem(window, id)) {
    if (!::DestroyWindow(control)) break;
  }
}

}  // namespace main_window_internal
}  // namespace lite

#endif  // LITE_UI_MAIN_WINDOW_MAIN_WINDOW_INTERNAL_H_
