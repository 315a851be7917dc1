/*
 * Works out the process's drawing scale once, from the forcing switch or else the screen DPI, and
 * keeps it in a function-local static. Scale and ScaleRect apply it to sizes given at 96 DPI. Test
 * builds can override the kept value through a global that ScopedScaleFactorForTesting sets and
 * restores.
 */
#include "ui/graphics/scale_factor.h"

#include <cwchar>
#include <string>

#include "base/scoped_gdi.h"
#include "process/installer_command_line.h"
#include "process/switches.h"

namespace lite {
namespace {

#if defined(LITE_TEST_HOOKS)
double g_factor_for_testing = 0.0;
#endif

int ScreenDpi() {
  ScopedGetDc screen(nullptr);
  // 0 when no screen context can be had; ComputeScaleFactor then falls back to 1.0.
  return screen.get() ? ::GetDeviceCaps(screen.get(), LOGPIXELSX) : 0;
}

}  // namespace

double ComputeScaleFactor(const wchar_t* forced, int screen_dpi) {
  // Windows offers at most 500 %; beyond that scaled sizes only grow
  // towards overflow.
  constexpr double kMaxFactor = 5.0;
  // wcstod gives 0 for text that is not a number, so such a switch is ignored.
  const double value = forced ? std::wcstod(forced, nullptr) : 0.0;
  // Zero, negative or endless factors would make nothing drawable.
  if (value > 0.0 && value <= kMaxFactor) return value;
  // 144 DPI gives 1.5; 120 gives 1.25.
  return screen_dpi > 0 ? screen_dpi / 96.0 : 1.0;
}

double ScaleFactor() {
#if defined(LITE_TEST_HOOKS)
  if (g_factor_for_testing > 0.0) return g_factor_for_testing;
#endif
  static const double factor = [] {
    const std::wstring forced = InstallerCommandLine::ForCurrentProcess().GetSwitchValue(
        switches::kForceDeviceScaleFactor);
    return ComputeScaleFactor(forced.c_str(), ScreenDpi());
  }();
  return factor;
}

int Scale(int value) {
  // Truncates: 15 at scale 1.25 gives 18.
  return static_cast<int>(value * ScaleFactor());
}

RECT ScaleRect(const RECT& rect) {
  return RECT{Scale(rect.left), Scale(rect.top), Scale(rect.right), Scale(rect.bottom)};
}

#if defined(LITE_TEST_HOOKS)
ScopedScaleFactorForTesting::ScopedScaleFactorForTesting(double factor)
    : previous_(g_factor_for_testing) {
  g_factor_for_testing = factor;
}

ScopedScaleFactorForTesting::~ScopedScaleFactorForTesting() {
  g_factor_for_testing = previous_;
}
#endif

}  // namespace lite
