/*
 * Answers Active Accessibility queries for a skinned window's client area and its controls. Each
 * call first resolves its own object and the child variant through ResolveSelf and Resolve against
 * the shared site, whose manager becomes null once the window disconnects. It then reads a
 * description, from DescribeControl or from the window itself, and returns it as a BSTR or
 * VARIANT. Objects handed to clients are new instances made per request, and child lists and
 * navigation come from the exposed-tree helpers. Default actions are posted to the window rather
 * than run inside the call.
 */
#include "uiaccessibleobject.h"

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "procaddress.h"
#include "safelibrary.h"
#include "uiaccessibleinfo.h"
#include "uiaccessibletree.h"
#include "uicontrol.h"
#include "uimanager.h"

namespace {

// Returned once the window, or the control an object names, is gone.
constexpr HRESULT kGone = CO_E_OBJNOTCONNECTED;

// A text as a BSTR of oleaut32, which the marshaller frees. The library is taken from the
// system folder when a client first asks, like oleacc: imported, it would be loaded before
// the program restricts its library search.
HRESULT ReturnText(const std::wstring& text, BSTR* out) {
  using AllocFunction = BSTR(WINAPI*)(const OLECHAR*, UINT);
  // A static local, so the lookup runs once, on the first text any object returns, and is kept for
  // the process.
  static const auto alloc =
      LookUpFunction<AllocFunction>(LoadSystemLibrary(L"oleaut32.dll"), "SysAllocStringLen");
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  // An empty text is answered with S_FALSE and a null BSTR rather than an allocated empty string.
  if (text.empty()) return S_FALSE;
  if (alloc == nullptr) return E_FAIL;
  *out = alloc(text.data(), static_cast<UINT>(text.size()));
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

void SetEmpty(VARIANT* out) { V_VT(out) = VT_EMPTY; }

void SetLong(VARIANT* out, LONG value) {
  V_VT(out) = VT_I4;
  V_I4(out) = value;
}

}  // namespace

HMODULE OleaccModule() {
  // Loaded once and never freed, so functions taken from it stay valid for the process.
  static const HMODULE module = LoadSystemLibrary(L"oleacc.dll");
  return module;
}

// The count starts at 1, so the creator holds the first reference: HandleMessage releases it after
// handing the object over, and ObjectFor's callers pass it on to the client.
CAccessibleObjectUI::CAccessibleObjectUI(std::shared_ptr<AccessibleSite> site, LONG id)
    : site_(std::move(site)), id_(id) {}

HRESULT CAccessibleObjectUI::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  // The three interfaces share one vtable, because IAccessible derives from IDispatch, which
  // derives from IUnknown.
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAccessible) {
    *object = static_cast<IAccessible*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// Interlocked, so the count stays right when references are taken and dropped on several threads.
ULONG CAccessibleObjectUI::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

ULONG CAccessibleObjectUI::Release() {
  LONG left = InterlockedDecrement(&references_);
  // The destructor is private, so reaching zero here is the only way an object is deleted.
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT CAccessibleObjectUI::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT CAccessibleObjectUI::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

HRESULT CAccessibleObjectUI::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
  return E_NOTIMPL;
}

HRESULT CAccessibleObjectUI::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                    EXCEPINFO*, UINT*) {
  return E_NOTIMPL;
}

CControlUI* CAccessibleObjectUI::Root() const {
  return site_->manager != nullptr ? site_->manager->GetRoot() : nullptr;
}

HWND CAccessibleObjectUI::Window() const {
  return site_->manager != nullptr ? site_->manager->GetPaintWindow() : nullptr;
}

// Checked on every call: a null manager means the window has disconnected, and an id no longer
// found in the tree fails with kGone instead of touching a control that has been freed.
HRESULT CAccessibleObjectUI::ResolveSelf(Target& target) const {
  if (site_->manager == nullptr || Root() == nullptr) return kGone;
  target.control = nullptr;
  if (id_ == CHILDID_SELF) return S_OK;
  target.control = FindAccessible(Root(), id_);
  return target.control != nullptr ? S_OK : kGone;
}

HRESULT CAccessibleObjectUI::Resolve(const VARIANT& child, Target& target) const {
  HRESULT hr = ResolveSelf(target);
  if (FAILED(hr)) return hr;
  // Only VT_I4 child ids are accepted.
  if (V_VT(&child) != VT_I4) return E_INVALIDARG;
  const LONG id = V_I4(&child);
  if (id == CHILDID_SELF) return S_OK;
  // A negative value is searched as an accessible id across the whole window, whichever object is
  // asked.
  if (id < 0) {
    target.control = FindAccessible(Root(), id);
    return target.control != nullptr ? S_OK : E_INVALIDARG;
  }
  // Positive values are 1-based positions among the exposed children: id 3 picks children[2], and
  // an id past the count fails.
  CControlUI* parent = target.control != nullptr ? target.control : Root();
  // A leaf reports no children, so any position on it is invalid.
  if (target.control != nullptr && DescribeControl(target.control).leaf) return E_INVALIDARG;
  std::vector<CControlUI*> children = ExposedChildren(parent);
  if (static_cast<size_t>(id) > children.size()) return E_INVALIDARG;
  target.control = children[id - 1];
  return S_OK;
}

AccessibleInfo CAccessibleObjectUI::Describe(const Target& target) const {
  // A null target stands for the client area, which is described from the window itself.
  if (target.control != nullptr) return DescribeControl(target.control);
  AccessibleInfo info;
  HWND window = Window();
  info.exposed = true;
  info.role = ROLE_SYSTEM_CLIENT;
  int length = GetWindowTextLengthW(window);
  if (length > 0) {
    // The buffer is sized length + 1 for the terminator GetWindowTextW writes, then cut to the
    // count it copied, which may be shorter than first reported.
    info.name.resize(length + 1);
    info.name.resize(GetWindowTextW(window, &info.name[0], length + 1));
  }
  info.state = STATE_SYSTEM_FOCUSABLE;
  if (!IsWindowVisible(window)) info.state |= STATE_SYSTEM_INVISIBLE;
  // The client object counts as focused only when the window has keyboard focus and no control
  // holds the manager's focus.
  if (GetFocus() == window && site_->manager->GetFocus() == nullptr) {
    info.state |= STATE_SYSTEM_FOCUSED;
  }
  return info;
}

// The field is a pointer-to-member, so every text getter shares one resolve, describe and return
// path; get_accName, for example, passes &AccessibleInfo::name.
HRESULT CAccessibleObjectUI::DescribedText(const VARIANT& child,
                                           std::wstring AccessibleInfo::*field, BSTR* out) const {
  Target target;
  HRESULT hr = Resolve(child, target);
  if (FAILED(hr)) return hr;
  return ReturnText(Describe(target).*field, out);
}

HRESULT CAccessibleObjectUI::DescribedNumber(const VARIANT& child, LONG AccessibleInfo::*field,
                                             VARIANT* out) const {
  if (out == nullptr) return E_POINTER;
  // Emptied first, so a failure never leaves an uninitialised variant behind.
  SetEmpty(out);
  Target target;
  HRESULT hr = Resolve(child, target);
  if (FAILED(hr)) return hr;
  SetLong(out, Describe(target).*field);
  return S_OK;
}

IDispatch* CAccessibleObjectUI::ObjectFor(CControlUI* control) const {
  // A null control becomes CHILDID_SELF, which is the client object; the new object's single
  // reference passes to the caller.
  return new CAccessibleObjectUI(site_, control != nullptr ? control->GetAccessibleId()
                                                           : CHILDID_SELF);
}

void CAccessibleObjectUI::SetVariant(VARIANT* out, CControlUI* control, const Target& self) const {
  // A target that is this object itself is reported as CHILDID_SELF rather than as a new object.
  if (control == self.control) {
    SetLong(out, CHILDID_SELF);
    return;
  }
  V_VT(out) = VT_DISPATCH;
  V_DISPATCH(out) = ObjectFor(control);
}

HRESULT CAccessibleObjectUI::get_accParent(IDispatch** parent) {
  if (parent == nullptr) return E_POINTER;
  *parent = nullptr;
  Target self;
  HRESULT hr = ResolveSelf(self);
  if (FAILED(hr)) return hr;
  if (self.control != nullptr) {
    *parent = ObjectFor(ExposedParent(self.control, Root()));
    return S_OK;
  }
  // The client's parent is the system's object of the window itself.
  using FromWindow = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
  auto fromWindow = LookUpFunction<FromWindow>(OleaccModule(), "AccessibleObjectFromWindow");
  // Without oleacc's function the parent is reported as absent, with S_FALSE and a null pointer.
  if (fromWindow == nullptr) return S_FALSE;
  return fromWindow(Window(), static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                    reinterpret_cast<void**>(parent));
}

HRESULT CAccessibleObjectUI::get_accChildCount(LONG* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  Target self;
  HRESULT hr = ResolveSelf(self);
  if (FAILED(hr)) return hr;
  // A leaf answers a count of 0 with S_OK.
  if (self.control != nullptr && DescribeControl(self.control).leaf) return S_OK;
  *count = static_cast<LONG>(ExposedChildren(self.control != nullptr ? self.control : Root()).size());
  return S_OK;
}

HRESULT CAccessibleObjectUI::get_accChild(VARIANT child, IDispatch** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  Target self;
  Target target;
  HRESULT hr = ResolveSelf(self);
  if (SUCCEEDED(hr)) hr = Resolve(child, target);
  if (FAILED(hr)) return hr;
  // The client object, or this object named by CHILDID_SELF, is refused, so get_accChild only
  // hands out objects for other controls.
  if (target.control == nullptr || target.control == self.control) return E_INVALIDARG;
  *object = ObjectFor(target.control);
  return S_OK;
}

HRESULT CAccessibleObjectUI::get_accName(VARIANT child, BSTR* name) {
  return DescribedText(child, &AccessibleInfo::name, name);
}

HRESULT CAccessibleObjectUI::get_accValue(VARIANT child, BSTR* value) {
  return DescribedText(child, &AccessibleInfo::value, value);
}

HRESULT CAccessibleObjectUI::get_accDescription(VARIANT child, BSTR* description) {
  return DescribedText(child, &AccessibleInfo::description, description);
}

HRESULT CAccessibleObjectUI::get_accRole(VARIANT child, VARIANT* role) {
  return DescribedNumber(child, &AccessibleInfo::role, role);
}

HRESULT CAccessibleObjectUI::get_accState(VARIANT child, VARIANT* state) {
  return DescribedNumber(child, &AccessibleInfo::state, state);
}

HRESULT CAccessibleObjectUI::get_accHelp(VARIANT, BSTR* help) {
  // Help is always empty: S_FALSE with a null BSTR.
  return ReturnText(std::wstring(), help);
}

HRESULT CAccessibleObjectUI::get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) {
  if (file != nullptr) *file = nullptr;
  if (topic != nullptr) *topic = -1;
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT CAccessibleObjectUI::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
  Target target;
  HRESULT hr = Resolve(child, target);
  if (FAILED(hr)) return hr;
  std::wstring keys;
  // A shortcut of 'f' is reported as "Alt+F", uppercased in the same way as the manager's Alt-key
  // matching.
  if (target.control != nullptr && target.control->GetShortcut() != 0) {
    keys = L"Alt+";
    keys += static_cast<wchar_t>(std::towupper(target.control->GetShortcut()));
  }
  return ReturnText(keys, shortcut);
}

HRESULT CAccessibleObjectUI::get_accFocus(VARIANT* focus) {
  if (focus == nullptr) return E_POINTER;
  SetEmpty(focus);
  Target self;
  HRESULT hr = ResolveSelf(self);
  if (FAILED(hr)) return hr;
  // When the window itself lacks keyboard focus, no object reports a focus.
  if (GetFocus() != Window()) return S_FALSE;
  CControlUI* control = site_->manager->GetFocus();
  if (control == nullptr) {
    if (self.control != nullptr) return S_FALSE;
    SetLong(focus, CHILDID_SELF);
    return S_OK;
  }
  // A control object answers only for the focus inside it.
  CControlUI* inside = control;
  // Walks up from the focused control toward this one; reaching null means the focus is outside
  // this control's object. For the client object the loop does not run.
  while (self.control != nullptr && inside != nullptr && inside != self.control) {
    inside = inside->GetParent();
  }
  if (inside == nullptr) return S_FALSE;
  // The focused control may not be exposed, so its nearest exposed ancestor is reported instead.
  SetVariant(focus, ExposedSelfOrParent(control, Root()), self);
  return S_OK;
}

HRESULT CAccessibleObjectUI::get_accSelection(VARIANT* selection) {
  if (selection != nullptr) SetEmpty(selection);
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT CAccessibleObjectUI::get_accDefaultAction(VARIANT child, BSTR* action) {
  return DescribedText(child, &AccessibleInfo::defaultAction, action);
}

HRESULT CAccessibleObjectUI::accSelect(LONG flags, VARIANT child) {
  Target target;
  HRESULT hr = Resolve(child, target);
  if (FAILED(hr)) return hr;
  // Only a plain SELFLAG_TAKEFOCUS on a control is supported; any other flag mix, or the client
  // object, is refused.
  if (flags != SELFLAG_TAKEFOCUS || target.control == nullptr) return DISP_E_MEMBERNOTFOUND;
  // A control that cannot take focus is left alone and answers S_FALSE.
  if (!target.control->IsFocusable()) return S_FALSE;
  target.control->SetFocus();
  return S_OK;
}

HRESULT CAccessibleObjectUI::accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                         VARIANT child) {
  if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) {
    return E_POINTER;
  }
  Target target;
  HRESULT hr = Resolve(child, target);
  if (FAILED(hr)) return hr;
  // The RECT is read as two POINTs, left-top and right-bottom, so one MapWindowPoints call
  // converts both corners to screen coordinates.
  RECT rect;
  if (target.control != nullptr) {
    rect = target.control->GetPos();
  } else {
    GetClientRect(Window(), &rect);
  }
  // Control rectangles are client pixels at the window's current scale.
  MapWindowPoints(Window(), nullptr, reinterpret_cast<POINT*>(&rect), 2);
  *left = rect.left;
  *top = rect.top;
  *width = rect.right - rect.left;
  *height = rect.bottom - rect.top;
  return S_OK;
}

HRESULT CAccessibleObjectUI::accNavigate(LONG direction, VARIANT start, VARIANT* end) {
  if (end == nullptr) return E_POINTER;
  SetEmpty(end);
  Target self;
  Target from;
  HRESULT hr = ResolveSelf(self);
  if (SUCCEEDED(hr)) hr = Resolve(start, from);
  if (FAILED(hr)) return hr;
  std::vector<CControlUI*> list;
  CControlUI* found = nullptr;
  switch (direction) {
    case NAVDIR_FIRSTCHILD:
    case NAVDIR_LASTCHILD:
      // A leaf has no first or last child.
      if (from.control != nullptr && DescribeControl(from.control).leaf) return S_FALSE;
      list = ExposedChildren(from.control != nullptr ? from.control : Root());
      if (list.empty()) return S_FALSE;
      found = direction == NAVDIR_FIRSTCHILD ? list.front() : list.back();
      break;
    case NAVDIR_NEXT:
    case NAVDIR_PREVIOUS: {
      // The client object has no siblings among the controls.
      if (from.control == nullptr) return S_FALSE;
      CControlUI* parent = ExposedParent(from.control, Root());
      // A control without an exposed ancestor has the root's exposed children as its siblings.
      list = ExposedChildren(parent != nullptr ? parent : Root());
      auto at = std::find(list.begin(), list.end(), from.control);
      // If the start is missing from its parent's list, for example because it is hidden, there is
      // no sibling.
      if (at == list.end()) return S_FALSE;
      if (direction == NAVDIR_NEXT) {
        if (at + 1 == list.end()) return S_FALSE;
        found = *(at + 1);
      } else {
        if (at == list.begin()) return S_FALSE;
        found = *(at - 1);
      }
      break;
    }
    default:
      // The spatial directions, and any other value, are not supported.
      return DISP_E_MEMBERNOTFOUND;
  }
  SetVariant(end, found, self);
  return S_OK;
}

HRESULT CAccessibleObjectUI::accHitTest(LONG x, LONG y, VARIANT* child) {
  if (child == nullptr) return E_POINTER;
  SetEmpty(child);
  Target self;
  HRESULT hr = ResolveSelf(self);
  if (FAILED(hr)) return hr;
  POINT point = {x, y};
  // The client gives screen coordinates; control rectangles are in client pixels.
  ScreenToClient(Window(), &point);
  RECT area;
  if (self.control != nullptr) {
    area = self.control->GetPos();
  } else {
    GetClientRect(Window(), &area);
  }
  // A point outside this object's own area gives S_FALSE with the variant left empty.
  if (!PtInRect(&area, point)) return S_FALSE;
  CControlUI* hit = site_->manager->FindControl(point);
  // A hit on an unexposed control reports its nearest exposed ancestor; no hit, or none exposed,
  // reports the client object (CHILDID_SELF when this is the client object).
  SetVariant(child, hit != nullptr ? ExposedSelfOrParent(hit, Root()) : nullptr, self);
  return S_OK;
}

HRESULT CAccessibleObjectUI::accDoDefaultAction(VARIANT child) {
  Target target;
  HRESULT hr = Resolve(child, target);
  if (FAILED(hr)) return hr;
  // Only a control with non-empty default action text can run an action.
  if (target.control == nullptr || Describe(target).defaultAction.empty()) {
    return DISP_E_MEMBERNOTFOUND;
  }
  // The id is posted rather than a pointer: HandleMessage looks it up again when the message
  // arrives, so a control removed in the meantime is skipped.
  if (!PostMessageW(Window(), kMsgAccessibleAction,
                    static_cast<WPARAM>(target.control->GetAccessibleId()), 0)) {
    return E_FAIL;
  }
  return S_OK;
}

// Names and values are read-only to clients.
HRESULT CAccessibleObjectUI::put_accName(VARIANT, BSTR) { return DISP_E_MEMBERNOTFOUND; }

HRESULT CAccessibleObjectUI::put_accValue(VARIANT, BSTR) { return DISP_E_MEMBERNOTFOUND; }
