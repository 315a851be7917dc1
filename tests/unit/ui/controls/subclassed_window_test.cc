/*
 * Checks SubclassedWindow through RecordingWindow, which logs each message that reaches
 * HandleMessage. The tests cover the pure centring arithmetic of CenteredPosition, then
 * CenterWindow and ResizeAndCenterWindow on real windows. They also check that Attach and Detach
 * swap the window procedure and route messages to the right object. Further tests cover
 * CreateChildWindow, and RunModal and item texts on a dialog template chosen by DialogId.
 */
#include "ui/controls/subclassed_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/ui_test_resources.h"
#include "ui/ui_test_support.h"

namespace lite {
namespace {

// kAnswered is a private message. The class procedure answers it with 0, so a reply of kAnswer
// proves the message reached the attached object.
constexpr UINT kAnswered = WM_APP + 1;
constexpr LRESULT kAnswer = 123;

// Records every message and answers kAnswered; |on_message| may do more
// (and handle the message by returning true).
class RecordingWindow : public SubclassedWindow {
 public:
  // RunModal loads its template by DialogId, so only dialog tests pass an id. Id 9999 names no
  // template.
  explicit RecordingWindow(int dialog_id = 0) : dialog_id_(dialog_id) {}

  // The message is recorded before any handling, so even messages that on_message handles show up
  // in Saw.
  bool HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                     LRESULT* result) override {
    messages.push_back(message);
    // A true result from on_message takes priority over the kAnswered reply. A false result from
    // both lets the message fall through to the window's previous procedure.
    if (on_message && on_message(window, message, wparam, lparam, result)) return true;
    if (message != kAnswered) return false;
    *result = kAnswer;
    return true;
  }
  int DialogId() const override { return dialog_id_; }

  bool Saw(UINT message) const {
    for (UINT seen : messages) {
      if (seen == message) return true;
    }
    return false;
  }

  std::vector<UINT> messages;
  std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> on_message;

 private:
  int dialog_id_;
};

// Returns the current procedure pointer, which the tests compare to detect a subclass being
// installed or removed.
LONG_PTR Procedure(HWND window) {
  return ::GetWindowLongPtrW(window, GWLP_WNDPROC);
}

// The position is the centre of center minus the integer halves of size, then moved back inside
// bounds, with the left and top edges applied last. For example, 200 wide past the right edge
// gives 1240 - 100 = 1140, clamped to 1280 - 200 = 1080. At 2000 wide, 640 - 1000 = -360 becomes
// -720 after the right clamp and 0 after the left one.
TEST(CenteredPositionTest, CentresThenKeepsInsideTheBounds) {
  struct Case {
    const char* what;
    SIZE size;
    RECT center;
    RECT bounds;
    POINT position;
  };
  const RECT screen = {0, 0, 1280, 1024};
  const Case cases[] = {
      {"child on its parent's client area", {100, 50}, {0, 0, 400, 300}, {0, 0, 400, 300},
       {150, 125}},
      {"halves are integer halves", {101, 51}, {0, 0, 401, 301}, {0, 0, 401, 301}, {150, 125}},
      {"popup on its owner", {100, 50}, {200, 100, 600, 400}, screen, {350, 225}},
      {"popup on the work area", {397, 174}, screen, screen, {442, 425}},
      {"past the right edge", {200, 50}, {1200, 0, 1280, 100}, screen, {1080, 25}},
      {"past the left edge", {200, 50}, {-100, 0, 0, 100}, screen, {0, 25}},
      {"past the bottom edge", {50, 100}, {0, 1000, 100, 1024}, screen, {25, 924}},
      {"past the top edge", {50, 100}, {0, -50, 100, 0}, screen, {25, 0}},
      {"wider than the bounds: the left edge wins", {2000, 50}, screen, screen, {0, 487}},
      {"second monitor", {100, 100}, {1280, 0, 2560, 1000}, {1280, 0, 2560, 1000}, {1870, 450}},
      {"second monitor, owner near its left edge", {400, 100}, {1290, 0, 1390, 100},
       {1280, 0, 2560, 1000}, {1280, 0}},
  };
  for (const Case& c : cases) {
    const POINT position = CenteredPosition(c.size, c.center, c.bounds);
    EXPECT_EQ(position.x, c.position.x) << c.what;
    EXPECT_EQ(position.y, c.position.y) << c.what;
  }
}

RECT WorkArea() {
  RECT area = {};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

TEST(CenterWindowTest, ChildOnParentClientArea) {
  ScopedWindow parent(CreatePopup(RECT{100, 100, 500, 400}));
  RecordingWindow child;
  ASSERT_TRUE(child.CreateChildWindow(parent.get(), RECT{0, 0, 100, 50}, L"", WS_CHILD, 0,
                                      nullptr, nullptr));
  // The parent's client area is 400 by 300. The centre (200, 150) minus (50, 25) gives (150, 125),
  // which is (250, 225) on the screen. This relies on the popup having no frame, so the client
  // origin equals the window origin.
  child.CenterWindow();
  EXPECT_EQ(WindowRect(child.window()).left, 250);
  EXPECT_EQ(WindowRect(child.window()).top, 225);
  // On a sibling instead, and kept inside the parent.
  const HWND sibling = CreateChild(parent.get(), L"Static", L"", 0, RECT{340, 260, 400, 300});
  // Centring on the sibling gives (370 - 50, 280 - 25) = (320, 255). That overruns the parent, so
  // it is clamped to (400 - 100, 300 - 50) = (300, 250), then offset by 100.
  child.CenterWindow(sibling);
  EXPECT_EQ(WindowRect(child.window()).left, 100 + 300);
  EXPECT_EQ(WindowRect(child.window()).top, 100 + 250);
}

TEST(CenterWindowTest, PopupOnVisibleOwnerElseOnTheWorkArea) {
  const RECT area = WorkArea();
  const POINT screen_centre = {(area.left + area.right) / 2 - 50,
                               (area.top + area.bottom) / 2 - 25};
  struct Case {
    const char* what;
    int show;  // how the owner is shown
    bool on_owner;
  };
  const Case cases[] = {
      {"visible owner", SW_SHOWNOACTIVATE, true},
      {"minimised owner", SW_MINIMIZE, false},
      {"hidden owner", SW_HIDE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The owner's centre is (400, 250), so a visible owner places the 100 by 50 popup at (350,
    // 225).
    ScopedWindow owner(
        CreatePopup(RECT{200, 100, 600, 400}, WS_VISIBLE | WS_CAPTION | WS_MINIMIZEBOX));
    ::ShowWindow(owner.get(), c.show);
    // This confirms ShowWindow produced the intended state before testing how CenterWindow reacts
    // to it.
    EXPECT_EQ(::IsIconic(owner.get()) != 0, c.show == SW_MINIMIZE);
    RecordingWindow popup;
    ASSERT_TRUE(popup.CreateChildWindow(owner.get(), RECT{0, 0, 100, 50}, L"",
                                        WS_POPUP | WS_VISIBLE, 0, nullptr, nullptr));
    // A WS_POPUP created with a parent window gets it as its owner, which is what CenterWindow
    // centres on.
    ASSERT_EQ(::GetWindow(popup.window(), GW_OWNER), owner.get());
    popup.CenterWindow();
    const RECT placed = WindowRect(popup.window());
    if (c.on_owner) {
      EXPECT_EQ(placed.left, 350);
      EXPECT_EQ(placed.top, 225);
    } else {
      EXPECT_EQ(placed.left, screen_centre.x);
      EXPECT_EQ(placed.top, screen_centre.y);
    }
    // Centring must move the popup without changing its size.
    EXPECT_EQ(placed.right - placed.left, 100);
    EXPECT_EQ(placed.bottom - placed.top, 50);
  }
}

TEST(CenterWindowTest, UnownedPopupOnTheWorkArea) {
  const RECT area = WorkArea();
  RecordingWindow popup;
  ASSERT_TRUE(popup.CreateChildWindow(nullptr, RECT{0, 0, 397, 174}, L"", WS_POPUP, 0, nullptr,
                                      nullptr));
  popup.CenterWindow();
  // With no owner, the popup goes to the work area's centre minus integer halves: 397 / 2 = 198
  // and 174 / 2 = 87.
  EXPECT_EQ(WindowRect(popup.window()).left, (area.left + area.right) / 2 - 397 / 2);
  EXPECT_EQ(WindowRect(popup.window()).top, (area.top + area.bottom) / 2 - 174 / 2);
  ::DestroyWindow(popup.window());
}

// The new size counts for the centring, and one move does both.
TEST(CenterWindowTest, ResizedAndCentredInOneMove) {
  const RECT area = WorkArea();
  RecordingWindow popup;
  ASSERT_TRUE(popup.CreateChildWindow(nullptr, RECT{0, 0, 10, 10}, L"", WS_POPUP, 0, nullptr,
                                      nullptr));
  // Creation messages are cleared so only the messages from the resize are counted.
  popup.messages.clear();
  popup.ResizeAndCenterWindow(SIZE{397, 174});
  const RECT rect = WindowRect(popup.window());
  EXPECT_EQ(rect.right - rect.left, 397);
  EXPECT_EQ(rect.bottom - rect.top, 174);
  EXPECT_EQ(rect.left, (area.left + area.right) / 2 - 397 / 2);
  EXPECT_EQ(rect.top, (area.top + area.bottom) / 2 - 174 / 2);
  int moves = 0;
  // A single WM_WINDOWPOSCHANGED means size and position were applied in one move. Separate resize
  // and move calls would give two.
  for (UINT message : popup.messages) moves += message == WM_WINDOWPOSCHANGED;
  EXPECT_EQ(moves, 1);
  ::DestroyWindow(popup.window());
}

TEST(SubclassedWindowTest, AttachRoutesMessagesAndDetachRestores) {
  ScopedWindow window(CreatePopup(RECT{0, 0, 50, 50}));
  ::SetWindowTextW(window.get(), L"four");
  const LONG_PTR original = Procedure(window.get());
  {
    RecordingWindow object;
    object.Attach(window.get());
    EXPECT_EQ(object.window(), window.get());
    EXPECT_NE(Procedure(window.get()), original);
    EXPECT_EQ(::SendMessageW(window.get(), kAnswered, 0, 0), kAnswer);
    // Left unhandled: the window class answers.
    EXPECT_EQ(::SendMessageW(window.get(), WM_GETTEXTLENGTH, 0, 0), 4);
    EXPECT_TRUE(object.Saw(WM_GETTEXTLENGTH));

    object.Detach();
    EXPECT_EQ(object.window(), nullptr);
    EXPECT_EQ(Procedure(window.get()), original);
    object.messages.clear();
    // After Detach, the class procedure answers the private message with 0 and the object records
    // nothing.
    EXPECT_EQ(::SendMessageW(window.get(), kAnswered, 0, 0), 0);
    EXPECT_TRUE(object.messages.empty());

    object.Attach(window.get());
    EXPECT_EQ(::SendMessageW(window.get(), kAnswered, 0, 0), kAnswer);
  }
  // The destructor detached.
  EXPECT_EQ(Procedure(window.get()), original);
}

TEST(SubclassedWindowTest, EachWindowReachesItsOneObject) {
  ScopedWindow first_window(CreatePopup(RECT{0, 0, 50, 50}));
  ScopedWindow second_window(CreatePopup(RECT{0, 0, 50, 50}));
  // Before any Attach, both popups share the class procedure, saved here for the later
  // comparisons.
  const LONG_PTR static_procedure = Procedure(first_window.get());
  RecordingWindow first;
  RecordingWindow second;
  first.Attach(first_window.get());
  second.Attach(second_window.get());
  ::SendMessageW(first_window.get(), WM_APP + 7, 0, 0);
  EXPECT_TRUE(first.Saw(WM_APP + 7));
  EXPECT_FALSE(second.Saw(WM_APP + 7));
  // Moving one object to the other window leaves the first window alone
  // and takes the second over from its object.
  first.Attach(second_window.get());
  first.messages.clear();
  second.messages.clear();
  // The first window gets its class procedure back rather than keeping the subclass procedure.
  EXPECT_EQ(Procedure(first_window.get()), static_procedure);
  ::SendMessageW(first_window.get(), WM_APP + 8, 0, 0);
  EXPECT_FALSE(first.Saw(WM_APP + 8));
  EXPECT_EQ(second.window(), nullptr);
  EXPECT_EQ(::SendMessageW(second_window.get(), kAnswered, 0, 0), kAnswer);
  // Unhandled, it still reaches the window class: no circle back to the
  // shared procedure.
  EXPECT_EQ(::SendMessageW(second_window.get(), WM_GETTEXTLENGTH, 0, 0), 0);
  EXPECT_TRUE(first.Saw(WM_GETTEXTLENGTH));
  EXPECT_TRUE(second.messages.empty());
  first.Detach();
  // After Detach, the second window holds the class procedure, not the one its earlier object
  // installed. So the original procedure saved on the takeover was the class one.
  EXPECT_EQ(Procedure(second_window.get()), static_procedure);
}

TEST(SubclassedWindowTest, DetachAfterTheWindowIsGone) {
  RecordingWindow object;
  const HWND window = CreatePopup(RECT{0, 0, 50, 50});
  object.Attach(window);
  ::DestroyWindow(window);
  // The object still receives WM_DESTROY, so it stays attached until the window is gone.
  EXPECT_TRUE(object.Saw(WM_DESTROY));
  // Detach on a destroyed window only clears the handle. The same object can attach again
  // afterwards.
  object.Detach();
  EXPECT_EQ(object.window(), nullptr);
  // The object attaches again as new.
  ScopedWindow other(CreatePopup(RECT{0, 0, 50, 50}));
  object.Attach(other.get());
  EXPECT_EQ(::SendMessageW(other.get(), kAnswered, 0, 0), kAnswer);
}

TEST(SubclassedWindowTest, CreateChildWindowMakesAndAttaches) {
  ScopedWindow parent(CreatePopup(RECT{10, 20, 310, 220}));
  RecordingWindow child;
  int token = 0;
  // A null class name gives a "Static" window. The rectangle is in parent client coordinates: the
  // parent sits at (10, 20), so (5, 6, 45, 26) lands at (15, 26, 55, 46) on the screen.
  const HWND window = child.CreateChildWindow(parent.get(), RECT{5, 6, 45, 26}, L"name",
                                              WS_CHILD | WS_VISIBLE, WS_EX_TRANSPARENT, nullptr,
                                              &token);
  ASSERT_TRUE(window);
  EXPECT_EQ(child.window(), window);
  wchar_t class_name[32] = {};
  ::GetClassNameW(window, class_name, 32);
  EXPECT_STREQ(class_name, L"Static");
  EXPECT_EQ(::GetParent(window), parent.get());
  const RECT rect = WindowRect(window);
  EXPECT_EQ(rect.left, 15);
  EXPECT_EQ(rect.top, 26);
  EXPECT_EQ(rect.right, 55);
  EXPECT_EQ(rect.bottom, 46);
  EXPECT_TRUE(::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TRANSPARENT);
  // The window is attached on creation, so the private message is answered without an explicit
  // Attach.
  EXPECT_EQ(::SendMessageW(window, kAnswered, 0, 0), kAnswer);

  RecordingWindow button;
  const HWND button_window = button.CreateChildWindow(
      parent.get(), RECT{0, 0, 40, 20}, L"OK", WS_CHILD, 0, L"Button", nullptr);
  ASSERT_TRUE(button_window);
  ::GetClassNameW(button_window, class_name, 32);
  EXPECT_STREQ(class_name, L"Button");
}

constexpr UINT_PTR kEndTimer = 5;

TEST(RunModalTest, ReturnsTheEndDialogValue) {
  RecordingWindow dialog(IDD_TEST_DIALOG);
  HWND seen_window = nullptr;
  dialog.on_message = [&](HWND window, UINT message, WPARAM, LPARAM, LRESULT*) {
    if (message == WM_INITDIALOG) {
      // The object already knows its window when WM_INITDIALOG arrives, so handlers may use
      // window() during initialisation.
      seen_window = dialog.window();
      EXPECT_EQ(seen_window, window);
      ::SetTimer(window, kEndTimer, 10, nullptr);
    } else if (message == WM_TIMER) {
      ::KillTimer(window, kEndTimer);
      ::EndDialog(window, 42);
      return true;
    }
    return false;
  };
  ScopedWindow owner(CreatePopup(RECT{0, 0, 50, 50}));
  EXPECT_EQ(dialog.RunModal(owner.get()), 42);
  EXPECT_TRUE(seen_window);
  EXPECT_TRUE(dialog.Saw(WM_INITDIALOG));
  EXPECT_TRUE(dialog.Saw(WM_TIMER));
  // RunModal returns only after the dialog window has been destroyed.
  EXPECT_FALSE(::IsWindow(seen_window));
}

TEST(RunModalTest, OwnerIsTheParentElseTheActiveWindow) {
  // The parent gets WS_CAPTION but no WS_VISIBLE, so it cannot be the active window that the
  // second case expects.
  ScopedWindow parent(CreatePopup(RECT{0, 0, 50, 50}, WS_CAPTION));
  ScopedWindow active(CreatePopup(RECT{60, 0, 110, 50}, WS_VISIBLE | WS_CAPTION));
  ::SetForegroundWindow(active.get());
  ::SetActiveWindow(active.get());
  ASSERT_EQ(::GetActiveWindow(), active.get());
  struct Case {
    HWND parent;
    HWND owner;
  };
  for (const Case& c : {Case{parent.get(), parent.get()}, Case{nullptr, active.get()}}) {
    RecordingWindow dialog(IDD_TEST_DIALOG);
    HWND owner = nullptr;
    dialog.on_message = [&](HWND window, UINT message, WPARAM, LPARAM, LRESULT*) {
      // Returning false still lets the dialog's default handling see WM_INITDIALOG.
      if (message != WM_INITDIALOG) return false;
      owner = ::GetWindow(window, GW_OWNER);
      ::EndDialog(window, 7);
      return false;
    };
    EXPECT_EQ(dialog.RunModal(c.parent), 7);
    EXPECT_EQ(owner, c.owner);
  }
}

TEST(RunModalTest, MissingTemplate) {
  RecordingWindow dialog(9999);
  // A missing template makes RunModal return -1 before any message reaches the object.
  EXPECT_EQ(dialog.RunModal(nullptr), -1);
  EXPECT_TRUE(dialog.messages.empty());
}

TEST(RunModalTest, ItemTexts) {
  RecordingWindow dialog(IDD_TEST_DIALOG);
  std::vector<std::wstring> texts;
  auto text = [](HWND window) {
    wchar_t buffer[64] = {};
    ::GetDlgItemTextW(window, 100, buffer, 64);
    return std::wstring(buffer);
  };
  dialog.on_message = [&](HWND window, UINT message, WPARAM, LPARAM, LRESULT*) {
    if (message != WM_INITDIALOG) return false;
    dialog.SetItemText(100, L"Set directly");
    texts.push_back(text(window));
    // The string is loaded for language 0x409.
    dialog.SetItemTextFromString(100, IDS_TEST_STRING, 0x409);
    texts.push_back(text(window));
    dialog.SetItemTextFromString(100, IDS_TEST_MISSING_STRING, 0x409);
    texts.push_back(text(window));
    ::EndDialog(window, 1);
    return false;
  };
  EXPECT_EQ(dialog.RunModal(nullptr), 1);
  // The missing string sets an empty text rather than leaving the previous text in place.
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"Set directly", L"Text from the table", L""}));
}

}  // namespace
}  // namespace lite
