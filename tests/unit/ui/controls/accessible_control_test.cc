/*
 * Tests AccessibleControl, an IAccessible that answers a window's client object. It answers the
 * name, description, role and value set on it for the control itself, and it hands other questions
 * to the standard client object the system makes for that window. The helpers build VT_I4 child
 * VARIANTs, copy BSTR answers into owned strings, fetch the object that a client gets through
 * AccessibleObjectFromWindow, and read roles. The tests cover answers given through the window,
 * forwarding, a destroyed window with no standard object, null out pointers, which WM_GETOBJECT
 * requests the control answers and which reach the window class, the value-change event, and an
 * unclaimed answer that must not outlive the control.
 */
#include "ui/controls/accessible_control.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <thread>

#include "base/scoped_handle.h"
#include "ui/ui_test_support.h"

namespace lite {
namespace {

// Builds a VT_I4 VARIANT that names a child id. CHILDID_SELF (0) names the object itself.
VARIANT Child(LONG id) {
  VARIANT child;
  ::VariantInit(&child);
  child.vt = VT_I4;
  child.lVal = id;
  return child;
}

// A BSTR answer with its HRESULT; the text is freed here.
struct TextAnswer {
  HRESULT result;
  std::wstring text;
  bool operator==(const TextAnswer& other) const {
    return result == other.result && text == other.text;
  }
};

template <typename Method>
TextAnswer AskText(IAccessible* object, Method method, LONG child) {
  BSTR text = nullptr;
  const HRESULT result = (object->*method)(Child(child), &text);
  TextAnswer answer = {result, text ? std::wstring(text, ::SysStringLen(text)) : L""};
  ::SysFreeString(text);
  return answer;
}

// Returns the client object that a screen reader would get for the window. When the call fails it
// returns an empty pointer, so tests can ASSERT_TRUE on the result.
ScopedComPtr<IAccessible> FromWindow(HWND window) {
  ScopedComPtr<IAccessible> object;
  if (FAILED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                          __uuidof(IAccessible), object.receive_void()))) {
    object.reset();
  }
  return object;
}

// Gives -1 when the call fails or the role is not a VT_I4, so a missing role stands out from a
// real one in the comparisons.
LONG RoleOf(IAccessible* object, LONG child = CHILDID_SELF) {
  VARIANT role;
  ::VariantInit(&role);
  if (FAILED(object->get_accRole(Child(child), &role)) || role.vt != VT_I4) return -1;
  return role.lVal;
}

class AccessibleControlTest : public testing::Test {
 protected:
  void SetUp() override {
    // The parent is a 200 x 100 popup and the label is a 100 x 20 static child. Each test builds
    // its AccessibleControl on the label.
    parent_.reset(CreatePopup(RECT{10, 10, 210, 110}));
    control_ = CreateChild(parent_.get(), L"Static", L"Label text", 0, RECT{5, 5, 105, 25});
    ASSERT_TRUE(control_);
  }

  ScopedWindow parent_;
  HWND control_ = nullptr;
};

TEST_F(AccessibleControlTest, AnswersWhatIsSetThroughTheWindow) {
  AccessibleControl accessible(control_);
  accessible.SetAccessibleInfo(ROLE_SYSTEM_LINK, L"Privacy policy", L"Opens the page");
  // The value 42 is read back below as the text "42%".
  accessible.SetAccessibleValue(42);
  ScopedComPtr<IAccessible> object = FromWindow(control_);
  ASSERT_TRUE(object);
  EXPECT_EQ(AskText(object.get(), &IAccessible::get_accName, CHILDID_SELF),
            (TextAnswer{S_OK, L"Privacy policy"}));
  EXPECT_EQ(AskText(object.get(), &IAccessible::get_accDescription, CHILDID_SELF),
            (TextAnswer{S_OK, L"Opens the page"}));
  EXPECT_EQ(AskText(object.get(), &IAccessible::get_accValue, CHILDID_SELF),
            (TextAnswer{S_OK, L"42%"}));
  EXPECT_EQ(RoleOf(object.get()), ROLE_SYSTEM_LINK);
  // The control itself is its own child "self".
  ScopedComPtr<IDispatch> self;
  // Asking for child CHILDID_SELF gives a dispatch object, which must also be an IAccessible with
  // the role set above.
  ASSERT_EQ(object->get_accChild(Child(CHILDID_SELF), self.receive()), S_OK);
  ScopedComPtr<IAccessible> self_accessible;
  ASSERT_EQ(self->QueryInterface(__uuidof(IAccessible), self_accessible.receive_void()), S_OK);
  EXPECT_EQ(RoleOf(self_accessible.get()), ROLE_SYSTEM_LINK);
}

TEST_F(AccessibleControlTest, ForwardsWhatIsNotSetToTheStandardObject) {
  ScopedComPtr<IAccessible> standard = FromWindow(control_);
  ASSERT_TRUE(standard);
  AccessibleControl accessible(control_);
  // Calls go through the interface pointer, as a client's calls would.
  IAccessible* own = &accessible;
  // Nothing set: every answer is the standard object's.
  EXPECT_EQ(AskText(own, &IAccessible::get_accName, CHILDID_SELF),
            AskText(standard.get(), &IAccessible::get_accName, CHILDID_SELF));
  EXPECT_EQ(RoleOf(own), RoleOf(standard.get()));
  EXPECT_NE(RoleOf(own), -1);

  // The description is left empty and no value is set, so both still come from the standard object
  // below.
  accessible.SetAccessibleInfo(ROLE_SYSTEM_PUSHBUTTON, L"Close", L"");
  // Set for the control itself only: other children and other questions
  // still go to the standard object.
  EXPECT_EQ(AskText(own, &IAccessible::get_accName, 1),
            AskText(standard.get(), &IAccessible::get_accName, 1));
  EXPECT_EQ(AskText(own, &IAccessible::get_accDescription, CHILDID_SELF),
            AskText(standard.get(), &IAccessible::get_accDescription, CHILDID_SELF));
  EXPECT_EQ(AskText(own, &IAccessible::get_accValue, CHILDID_SELF),
            AskText(standard.get(), &IAccessible::get_accValue, CHILDID_SELF));
  // Both boxes start at zero, so equal arrays mean equal results even if neither call writes them.
  LONG own_box[4] = {};
  LONG standard_box[4] = {};
  EXPECT_EQ(own->accLocation(&own_box[0], &own_box[1], &own_box[2], &own_box[3],
                             Child(CHILDID_SELF)),
            standard->accLocation(&standard_box[0], &standard_box[1], &standard_box[2],
                                  &standard_box[3], Child(CHILDID_SELF)));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(own_box[i], standard_box[i]);
  VARIANT own_state;
  VARIANT standard_state;
  ::VariantInit(&own_state);
  ::VariantInit(&standard_state);
  EXPECT_EQ(own->get_accState(Child(CHILDID_SELF), &own_state),
            standard->get_accState(Child(CHILDID_SELF), &standard_state));
  EXPECT_EQ(own_state.vt, standard_state.vt);
  EXPECT_EQ(own_state.lVal, standard_state.lVal);
  // Interfaces of its own are the object itself; others are the standard
  // object's.
  ScopedComPtr<IUnknown> unknown;
  ASSERT_EQ(own->QueryInterface(__uuidof(IUnknown), unknown.receive_void()), S_OK);
  // The IUnknown pointer must be the control itself so that COM identity comparisons hold.
  EXPECT_EQ(unknown.get(), static_cast<IUnknown*>(own));
  ScopedComPtr<IEnumVARIANT> own_enum;
  ScopedComPtr<IEnumVARIANT> standard_enum;
  // Only the HRESULTs are compared. Both sides must succeed, or both must fail in the same way.
  EXPECT_EQ(own->QueryInterface(__uuidof(IEnumVARIANT), own_enum.receive_void()),
            standard->QueryInterface(__uuidof(IEnumVARIANT), standard_enum.receive_void()));
}

TEST_F(AccessibleControlTest, WithoutStandardObject) {
  // The window is made and at once destroyed, which leaves a handle that no standard object can be
  // made for.
  const HWND gone = CreateChild(parent_.get(), L"Static", L"", 0, RECT{0, 0, 10, 10});
  ::DestroyWindow(gone);
  AccessibleControl accessible(gone);
  IAccessible* object = &accessible;
  // Nothing to forward to.
  EXPECT_EQ(AskText(object, &IAccessible::get_accName, CHILDID_SELF).result, E_NOTIMPL);
  VARIANT state;
  ::VariantInit(&state);
  EXPECT_EQ(object->get_accState(Child(CHILDID_SELF), &state), E_NOTIMPL);
  ScopedComPtr<IDispatch> parent;
  EXPECT_EQ(object->get_accParent(parent.receive()), E_NOTIMPL);
  UINT count = 0;
  EXPECT_EQ(object->GetTypeInfoCount(&count), E_NOTIMPL);
  EXPECT_EQ(object->accDoDefaultAction(Child(CHILDID_SELF)), E_NOTIMPL);
  // The out pointer starts non-null, so the check below shows that a failed QueryInterface clears
  // it.
  void* other = &count;
  EXPECT_EQ(object->QueryInterface(__uuidof(IEnumVARIANT), &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  // Counting without the standard object always answers 1.
  EXPECT_EQ(object->AddRef(), 1u);
  EXPECT_EQ(object->Release(), 1u);

  // What is set is answered all the same.
  accessible.SetAccessibleInfo(ROLE_SYSTEM_PROGRESSBAR, L"Progress", L"");
  accessible.SetAccessibleValue(7);
  EXPECT_EQ(AskText(object, &IAccessible::get_accName, CHILDID_SELF),
            (TextAnswer{S_OK, L"Progress"}));
  EXPECT_EQ(AskText(object, &IAccessible::get_accValue, CHILDID_SELF),
            (TextAnswer{S_OK, L"7%"}));
  // Nothing is set for child 2 and there is nothing to forward to, so the call still fails.
  EXPECT_EQ(AskText(object, &IAccessible::get_accName, 2).result, E_NOTIMPL);
  EXPECT_EQ(RoleOf(object), ROLE_SYSTEM_PROGRESSBAR);
  // The role of child 1 fails, and RoleOf turns the failure into -1.
  EXPECT_EQ(RoleOf(object, 1), -1);
  void* self = nullptr;
  EXPECT_EQ(object->QueryInterface(__uuidof(IAccessible), &self), S_OK);
  EXPECT_EQ(self, static_cast<void*>(object));
}

TEST_F(AccessibleControlTest, NullOutputPointers) {
  AccessibleControl accessible(control_);
  accessible.SetAccessibleInfo(ROLE_SYSTEM_LINK, L"Name", L"Description");
  IAccessible* object = &accessible;
  // Every getter rejects a null out pointer with E_INVALIDARG. This holds for the ones answered
  // from set data (name, description, role) and for the forwarded ones (state, parent, child).
  EXPECT_EQ(object->get_accName(Child(CHILDID_SELF), nullptr), E_INVALIDARG);
  EXPECT_EQ(object->get_accValue(Child(CHILDID_SELF), nullptr), E_INVALIDARG);
  EXPECT_EQ(object->get_accDescription(Child(CHILDID_SELF), nullptr), E_INVALIDARG);
  EXPECT_EQ(object->get_accRole(Child(CHILDID_SELF), nullptr), E_INVALIDARG);
  EXPECT_EQ(object->get_accChild(Child(CHILDID_SELF), nullptr), E_INVALIDARG);
  EXPECT_EQ(object->get_accState(Child(CHILDID_SELF), nullptr), E_INVALIDARG);
  EXPECT_EQ(object->get_accParent(nullptr), E_INVALIDARG);
  EXPECT_EQ(object->QueryInterface(__uuidof(IAccessible), nullptr), E_INVALIDARG);
}

// Counts the requests for the window's client and window objects that
// reach the window class, and every WM_GETOBJECT (the accessibility
// library asks for the class's name when it makes a standard object).
int g_class_get_object_count = 0;
// The test resets both counts before the steps it checks.
int g_any_get_object_count = 0;

// Window procedure of the test class. It counts the WM_GETOBJECT messages that reach it and passes
// every message on to DefWindowProcW.
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_GETOBJECT) {
    ++g_any_get_object_count;
    // The object id arrives in lparam as a 32-bit signed value, for example OBJID_CLIENT (-4), so
    // it is narrowed before the comparison.
    const LONG object = static_cast<LONG>(lparam);
    if (object == OBJID_CLIENT || object == OBJID_WINDOW) ++g_class_get_object_count;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

TEST_F(AccessibleControlTest, WindowGetObjectOnlyWithNameOrRole) {
  WNDCLASSW window_class = {};
  window_class.lpfnWndProc = &CountingProc;
  window_class.hInstance = ::GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"LiteAccessibleTestClass";
  ::RegisterClassW(&window_class);
  const HWND window = CreateChild(parent_.get(), L"LiteAccessibleTestClass", L"", 0,
                                  RECT{0, 0, 20, 20});
  ASSERT_TRUE(window);
  // Kept so the end of the test can check that the class's window procedure is back once the
  // control goes out of scope.
  const LONG_PTR original = ::GetWindowLongPtrW(window, GWLP_WNDPROC);
  {
    g_any_get_object_count = 0;
    AccessibleControl accessible(window);
    // Nothing is asked (nor the library loaded) until a client asks.
    EXPECT_EQ(g_any_get_object_count, 0);
    g_class_get_object_count = 0;
    // Neither name nor role: the system's own answer.
    EXPECT_FALSE(GetObjectAnswer(window));
    EXPECT_EQ(g_class_get_object_count, 1);

    // A name alone, with role 0, is enough for the control to answer.
    accessible.SetAccessibleInfo(0, L"Named", L"");
    EXPECT_TRUE(GetObjectAnswer(window));
    accessible.SetAccessibleInfo(ROLE_SYSTEM_LINK, L"", L"");
    // FromWindow sends WM_GETOBJECT for OBJID_CLIENT. The count stays at 1 below because the
    // control answers that request without passing it to the class.
    ScopedComPtr<IAccessible> object = FromWindow(window);
    ASSERT_TRUE(object);
    EXPECT_EQ(RoleOf(object.get()), ROLE_SYSTEM_LINK);
    EXPECT_EQ(g_class_get_object_count, 1);
    // Other objects of the window are the class's business.
    ::SendMessageW(window, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_WINDOW));
    EXPECT_EQ(g_class_get_object_count, 2);
  }
  EXPECT_EQ(::GetWindowLongPtrW(window, GWLP_WNDPROC), original);
}

// Records the last value-change event. child starts at -1 rather than CHILDID_SELF (0), so a test
// in which no event arrives cannot pass the child check.
struct ValueChange {
  int count = 0;
  HWND window = nullptr;
  LONG object = 0;
  LONG child = -1;
};
ValueChange g_value_change;

// Out-of-context hook callback. It ignores every event except EVENT_OBJECT_VALUECHANGE and keeps
// the window, object and child of the last one.
void CALLBACK OnValueChange(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child,
                            DWORD, DWORD) {
  if (event != EVENT_OBJECT_VALUECHANGE) return;
  ++g_value_change.count;
  g_value_change.window = window;
  g_value_change.object = object;
  g_value_change.child = child;
}

TEST_F(AccessibleControlTest, ValueChangeIsAnnounced) {
  AccessibleControl accessible(control_);
  g_value_change = ValueChange();
  // Out-of-context events for this thread come through its message queue, so the loop below must
  // pump messages before the callback runs.
  const HWINEVENTHOOK hook = ::SetWinEventHook(
      EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_VALUECHANGE, nullptr, &OnValueChange,
      ::GetCurrentProcessId(), ::GetCurrentThreadId(), WINEVENT_OUTOFCONTEXT);
  ASSERT_TRUE(hook);
  // Setting the value must raise exactly one value-change event for the control's client object.
  accessible.SetAccessibleValue(42);
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
  ::UnhookWinEvent(hook);
  EXPECT_EQ(g_value_change.count, 1);
  EXPECT_EQ(g_value_change.window, control_);
  EXPECT_EQ(g_value_change.object, OBJID_CLIENT);
  EXPECT_EQ(g_value_change.child, CHILDID_SELF);
  EXPECT_EQ(AskText(&accessible, &IAccessible::get_accValue, CHILDID_SELF),
            (TextAnswer{S_OK, L"42%"}));
}

}  // namespace
}  // namespace lite

namespace lite {
namespace {

TEST(AccessibleControlLifetimeTest, UnclaimedAnswerDoesNotOutliveTheControl) {
  // An answer to WM_GETOBJECT that nobody claims holds a reference to the
  // control's object. The object is wiped after it goes, so that a late
  // release of that reference crashes the test (here, when COM shuts down
  // on this thread, or at the latest when the process ends).
  alignas(AccessibleControl) static unsigned char memory[sizeof(AccessibleControl)];
  // A thread of its own brackets the test's COM use with CoInitialize and CoUninitialize. The COM
  // shutdown therefore happens before join returns.
  std::thread thread([] {
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
    ScopedWindow window(CreatePopup(RECT{0, 0, 20, 20}));
    // Placement new into static storage lets the test run the destructor and then zero the bytes,
    // while the memory itself stays in place.
    auto* accessible = new (memory) AccessibleControl(window.get());
    accessible->SetAccessibleInfo(ROLE_SYSTEM_LINK, L"Link", L"");
    // A non-zero result means the control answered with an object reference that no client takes
    // here.
    EXPECT_NE(::SendMessageW(window.get(), WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT)),
              0);
    // The destructor runs while the window still exists, before the bytes are wiped and the window
    // is destroyed.
    accessible->~AccessibleControl();
    std::memset(memory, 0, sizeof(memory));
    window.reset();
    ::CoUninitialize();
  });
  thread.join();
}

}  // namespace
}  // namespace lite
