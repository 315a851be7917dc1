/*
 * Subclasses a control's window so that a WM_GETOBJECT for its client area is answered with this
 * IAccessible. For the control itself it gives its own name, role, description, value and checked
 * state where they are set. Every other question, and the reference counting too, goes to the
 * system's standard object, which Standard makes lazily. A process-wide map from window to object
 * lets the static window procedure find its object. The constructor registers and subclasses; the
 * destructor disconnects from COM, unregisters, and restores the previous procedure only while its
 * own is still on top.
 */
#include "ui/controls/accessible_control.h"

#include <unordered_map>

#include "base/string_conversion.h"

namespace lite {
namespace {

// Every control with an AccessibleControl, for its window procedure.
// Touched on the user-interface thread only.
std::unordered_map<HWND, AccessibleControl*>& AccessibleControls() {
  // One entry per window; a second object made for the same window overwrites the first one's
  // entry.
  static std::unordered_map<HWND, AccessibleControl*> controls;
  return controls;
}

// Only a VT_I4 variant equal to CHILDID_SELF means the control itself; any other child id goes to
// the standard object.
bool IsSelf(const VARIANT& child) {
  return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

}  // namespace

AccessibleControl::AccessibleControl(HWND control) : window_(control) {
  // Registered before the procedure is swapped, so WindowProc always finds this object instead of
  // falling back to DefWindowProcW.
  AccessibleControls()[control] = this;
  previous_procedure_ = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
      control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AccessibleControl::WindowProc)));
}

AccessibleControl::~AccessibleControl() {
  // A WM_GETOBJECT answer that no client claimed (or a client still holding
  // on) keeps a reference to this object in COM; cut it now, while the
  // object can still take the release, rather than when COM shuts down.
  ::CoDisconnectObject(static_cast<IAccessible*>(this), 0);
  // The entry is erased only if it is still this object's, so a newer object for the same window
  // keeps its entry.
  const auto found = AccessibleControls().find(window_);
  if (found != AccessibleControls().end() && found->second == this) {
    AccessibleControls().erase(found);
  }
  // Only while this procedure is still the window's: one installed above
  // it would lose its place.
  if (::IsWindow(window_) && previous_procedure_ &&
      ::GetWindowLongPtrW(window_, GWLP_WNDPROC) ==
          reinterpret_cast<LONG_PTR>(&AccessibleControl::WindowProc)) {
    ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_procedure_));
  }
}

// Raises no event, unlike the value and check setters; with an empty name and role 0, WM_GETOBJECT
// stays with the previous procedure.
void AccessibleControl::SetAccessibleInfo(LONG role, const std::wstring& name,
                                          const std::wstring& description) {
  role_ = role;
  name_ = name;
  description_ = description;
}

void AccessibleControl::SetAccessibleValue(int percent) {
  // For example, 42 becomes "42%".
  value_ = NumberToWide(percent) + L"%";
  ::NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, window_, OBJID_CLIENT, CHILDID_SELF);
}

void AccessibleControl::SetCheckedState(bool checked) {
  // Stores 1 or 0, so once it is set, get_accState never again leaves the state wholly to the
  // standard object.
  checked_ = checked ? 1 : 0;
  ::NotifyWinEvent(EVENT_OBJECT_STATECHANGE, window_, OBJID_CLIENT, CHILDID_SELF);
}

// static
LRESULT CALLBACK AccessibleControl::WindowProc(HWND window, UINT message, WPARAM wparam,
                                               LPARAM lparam) {
  // A window with no registered object has no previous procedure to call, so it gets the default
  // handling.
  const auto found = AccessibleControls().find(window);
  if (found == AccessibleControls().end()) return ::DefWindowProcW(window, message, wparam, lparam);
  AccessibleControl* control = found->second;
  // Without a name or role there is nothing to add to the system's answer.
  if (message == WM_GETOBJECT && static_cast<LONG>(lparam) == OBJID_CLIENT &&
      (!control->name_.empty() || control->role_ != 0)) {
    // The standard object is made here, on the window's thread, before LresultFromObject takes its
    // reference through AddRef.
    control->Standard();
    return ::LresultFromObject(__uuidof(IAccessible), wparam, static_cast<IAccessible*>(control));
  }
  // Other messages, and other object ids, go to the procedure this one replaced.
  return ::CallWindowProcW(control->previous_procedure_, window, message, wparam, lparam);
}

IAccessible* AccessibleControl::Standard() {
  // The attempt is made once: after a failure, every later call returns null without trying again.
  if (!standard_asked_) {
    standard_asked_ = true;
    // Made directly: asking the window would come back here.
    if (FAILED(::CreateStdAccessibleObject(window_, static_cast<LONG>(OBJID_CLIENT),
                                           __uuidof(IAccessible), standard_.receive_void()))) {
      standard_.reset();
    }
  }
  return standard_.get();
}

// Calls the member pointer on the standard object with the arguments unchanged.
template <typename Method, typename... Args>
HRESULT AccessibleControl::Forward(Method method, Args... args) {
  IAccessible* standard = Standard();
  return standard ? (standard->*method)(args...) : E_NOTIMPL;
}

// Own text is used only for CHILDID_SELF and only when it is non-empty; with name_ "Save",
// get_accName returns a new BSTR "Save" that the caller frees. Anything else is forwarded.
HRESULT AccessibleControl::GetText(const std::wstring& own, VARIANT child, BSTR* text,
                                   HRESULT (STDMETHODCALLTYPE IAccessible::*method)(VARIANT,
                                                                                    BSTR*)) {
  if (!text) return E_INVALIDARG;
  if (IsSelf(child) && !own.empty()) {
    *text = ::SysAllocString(own.c_str());
    return *text ? S_OK : E_OUTOFMEMORY;
  }
  return Forward(method, child, text);
}

// IAccessible, IDispatch and IUnknown resolve to this object; any other interface comes from the
// standard object, so the caller then holds that object, not this one.
HRESULT AccessibleControl::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_INVALIDARG;
  if (iid == __uuidof(IAccessible) || iid == __uuidof(IDispatch) || iid == __uuidof(IUnknown)) {
    *object = static_cast<IAccessible*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  IAccessible* standard = Standard();
  return standard ? standard->QueryInterface(iid, object) : E_NOINTERFACE;
}

// Reports the standard object's count; with no standard object it returns 1 and counts nothing.
ULONG AccessibleControl::AddRef() {
  IAccessible* standard = Standard();
  return standard ? standard->AddRef() : 1;
}

// Only the standard object's count goes down; this object's lifetime stays with its owner.
ULONG AccessibleControl::Release() {
  IAccessible* standard = Standard();
  return standard ? standard->Release() : 1;
}

HRESULT AccessibleControl::GetTypeInfoCount(UINT* count) {
  if (!count) return E_INVALIDARG;
  return Forward(&IAccessible::GetTypeInfoCount, count);
}

HRESULT AccessibleControl::GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) {
  if (!info) return E_INVALIDARG;
  return Forward(&IAccessible::GetTypeInfo, index, locale, info);
}

HRESULT AccessibleControl::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                         DISPID* ids) {
  if (!ids) return E_INVALIDARG;
  return Forward(&IAccessible::GetIDsOfNames, iid, names, count, locale, ids);
}

// Invoke has no pointer check of its own; every argument goes straight to the standard object.
HRESULT AccessibleControl::Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                  DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                  UINT* argument_error) {
  return Forward(&IAccessible::Invoke, id, iid, locale, flags, params, result, exception,
                 argument_error);
}

HRESULT AccessibleControl::get_accParent(IDispatch** parent) {
  if (!parent) return E_INVALIDARG;
  return Forward(&IAccessible::get_accParent, parent);
}

HRESULT AccessibleControl::get_accChildCount(LONG* count) {
  if (!count) return E_INVALIDARG;
  return Forward(&IAccessible::get_accChildCount, count);
}

// For the control itself, this object is returned with a reference taken through AddRef.
HRESULT AccessibleControl::get_accChild(VARIANT child, IDispatch** object) {
  if (!object) return E_INVALIDARG;
  if (IsSelf(child)) {
    *object = static_cast<IAccessible*>(this);
    AddRef();
    return S_OK;
  }
  return Forward(&IAccessible::get_accChild, child, object);
}

HRESULT AccessibleControl::get_accName(VARIANT child, BSTR* name) {
  return GetText(name_, child, name, &IAccessible::get_accName);
}

HRESULT AccessibleControl::get_accValue(VARIANT child, BSTR* value) {
  return GetText(value_, child, value, &IAccessible::get_accValue);
}

HRESULT AccessibleControl::get_accDescription(VARIANT child, BSTR* description) {
  return GetText(description_, child, description, &IAccessible::get_accDescription);
}

HRESULT AccessibleControl::get_accRole(VARIANT child, VARIANT* role) {
  if (!role) return E_INVALIDARG;
  // Role 0 means no role was set, and the standard object answers.
  if (IsSelf(child) && role_ != 0) {
    role->vt = VT_I4;
    role->lVal = role_;
    return S_OK;
  }
  return Forward(&IAccessible::get_accRole, child, role);
}

// The standard state comes first; for the control itself with a checked state set, PRESSED and
// CHECKED are then replaced. For example, FOCUSED|PRESSED (0x4|0x8) with checked_ 1 becomes
// FOCUSED|CHECKED (0x4|0x10).
HRESULT AccessibleControl::get_accState(VARIANT child, VARIANT* state) {
  if (!state) return E_INVALIDARG;
  const HRESULT result = Forward(&IAccessible::get_accState, child, state);
  if (!IsSelf(child) || checked_ < 0) return result;
  // Focus and the like stay the standard object's; pressed is how it
  // shows a button's check, and is not a check box's.
  LONG flags = SUCCEEDED(result) && state->vt == VT_I4 ? state->lVal : 0;
  flags &= ~(STATE_SYSTEM_PRESSED | STATE_SYSTEM_CHECKED);
  if (checked_ == 1) flags |= STATE_SYSTEM_CHECKED;
  state->vt = VT_I4;
  state->lVal = flags;
  return S_OK;
}

HRESULT AccessibleControl::get_accHelp(VARIANT child, BSTR* help) {
  if (!help) return E_INVALIDARG;
  return Forward(&IAccessible::get_accHelp, child, help);
}

HRESULT AccessibleControl::get_accHelpTopic(BSTR* help_file, VARIANT child, LONG* topic) {
  if (!help_file || !topic) return E_INVALIDARG;
  return Forward(&IAccessible::get_accHelpTopic, help_file, child, topic);
}

HRESULT AccessibleControl::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
  if (!shortcut) return E_INVALIDARG;
  return Forward(&IAccessible::get_accKeyboardShortcut, child, shortcut);
}

HRESULT AccessibleControl::get_accFocus(VARIANT* child) {
  if (!child) return E_INVALIDARG;
  return Forward(&IAccessible::get_accFocus, child);
}

HRESULT AccessibleControl::get_accSelection(VARIANT* children) {
  if (!children) return E_INVALIDARG;
  return Forward(&IAccessible::get_accSelection, children);
}

HRESULT AccessibleControl::get_accDefaultAction(VARIANT child, BSTR* action) {
  if (!action) return E_INVALIDARG;
  return Forward(&IAccessible::get_accDefaultAction, child, action);
}

HRESULT AccessibleControl::accSelect(LONG flags, VARIANT child) {
  return Forward(&IAccessible::accSelect, flags, child);
}

HRESULT AccessibleControl::accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                       VARIANT child) {
  if (!left || !top || !width || !height) return E_INVALIDARG;
  return Forward(&IAccessible::accLocation, left, top, width, height, child);
}

HRESULT AccessibleControl::accNavigate(LONG direction, VARIANT start, VARIANT* end) {
  if (!end) return E_INVALIDARG;
  return Forward(&IAccessible::accNavigate, direction, start, end);
}

HRESULT AccessibleControl::accHitTest(LONG x, LONG y, VARIANT* child) {
  if (!child) return E_INVALIDARG;
  return Forward(&IAccessible::accHitTest, x, y, child);
}

HRESULT AccessibleControl::accDoDefaultAction(VARIANT child) {
  return Forward(&IAccessible::accDoDefaultAction, child);
}

// A name set by a client is not stored in name_; only the standard object sees it.
HRESULT AccessibleControl::put_accName(VARIANT child, BSTR name) {
  return Forward(&IAccessible::put_accName, child, name);
}

HRESULT AccessibleControl::put_accValue(VARIANT child, BSTR value) {
  return Forward(&IAccessible::put_accValue, child, value);
}

}  // namespace lite
