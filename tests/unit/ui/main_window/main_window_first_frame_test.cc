// What waits for the window's first frame: the shadow, the window's icons,
// and (with an installer) the installer's threads, all signalled by one log
// line.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "captured_log.h"
#include "window_script.h"

namespace lite {
namespace {

struct ShadowSearch {
  HWND owner;
  HWND found;
};

BOOL CALLBACK FindShadow(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<ShadowSearch*>(param);
  if (::GetWindow(window, GW_OWNER) != search->owner ||
      !(::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED)) {
    return TRUE;
  }
  search->found = window;
  return FALSE;
}

HWND ShadowOf(HWND window) {
  ShadowSearch search = {window, nullptr};
  ::EnumWindows(&FindShadow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The dialog shows itself only once its loop runs dry, after a timer set
// while it was laid out could already fire: the shadow must still come,
// shown, and leave the keyboard with the window; the icons come with it.
TEST(MainWindowFirstFrameTest, ShadowComesOnceTheWindowShowsAndLeavesItActive) {
  ScopedLogCapture log;
  WindowScript script;
  HWND shadow = nullptr;
  bool shadow_visible = false;
  bool window_in_front = false;
  bool big_icon = false;
  bool small_icon = false;
  const WindowScript::Step look = [&](MainWindow&, HWND handle) {
    // Created hidden, then drawn and shown.
    for (int tries = 0; tries < 500 && !shadow_visible; ++tries) {
      shadow = ShadowOf(handle);
      shadow_visible = shadow && ::IsWindowVisible(shadow);
      if (!shadow_visible) ::Sleep(20);
    }
    window_in_front = ::GetForegroundWindow() == handle;
    big_icon = ::SendMessageW(handle, WM_GETICON, ICON_BIG, 0) != 0;
    small_icon = ::SendMessageW(handle, WM_GETICON, ICON_SMALL, 0) != 0;
  };
  const WindowScript::Step close = [](MainWindow&, HWND handle) {
    ::PostMessageW(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
  };
  std::vector<bool> open_after;
  EXPECT_EQ(script.Run({look, close}, &open_after), MainWindow::kSystemClose);
  ASSERT_TRUE(shadow) << "no shadow";
  EXPECT_TRUE(shadow_visible);
  EXPECT_TRUE(window_in_front);
  EXPECT_TRUE(big_icon);
  EXPECT_TRUE(small_icon);
  EXPECT_FALSE(::IsWindow(shadow)) << "the shadow goes with the window";
  int shown_lines = 0;
  for (const CapturedLine& line : log.lines()) {
    if (line.message == "First frame shown.") ++shown_lines;
  }
  EXPECT_EQ(shown_lines, 1);
}

}  // namespace
}  // namespace lite
