// The Active Accessibility object of a skinned window's client area and of each of its
// controls. An object holds no pointer to its control: it finds the control by its
// accessible id at every call, so that a client that keeps an object longer than the control
// (or the window) lives gets an error instead of a dangling pointer.
#pragma once
#include <windows.h>
#include <oleacc.h>

#include <memory>
#include <string>

class CPaintManagerUI;
class CControlUI;
struct AccessibleInfo;

// Posted to the window with a control's accessible id as wParam: the control's default action
// runs after the client's call has returned, as a click would run it, so that a client never
// waits for what the click starts (a message box, an installation step).
constexpr UINT kMsgAccessibleAction = WM_APP + 2;

// The system's oleacc.dll, loaded from the system folder on first use: it is not one of the
// system's known libraries, so a copy lying beside the program must never be taken.
HMODULE OleaccModule();

// What the objects of one window share with it; the window clears it when it goes.
struct AccessibleSite {
  CPaintManagerUI* manager = nullptr;
};

class CAccessibleObjectUI final : public IAccessible {
 public:
  // id: CHILDID_SELF for the window's client object, else a control's accessible id.
  CAccessibleObjectUI(std::shared_ptr<AccessibleSite> site, LONG id);
  CAccessibleObjectUI(const CAccessibleObjectUI&) = delete;
  CAccessibleObjectUI& operator=(const CAccessibleObjectUI&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IDispatch: clients call IAccessible directly; there is no type information.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                   EXCEPINFO*, UINT*) override;

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override;
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override;
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override;
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override;
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override;
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override;
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

 private:
  // What a child variant names: the client object (control null) or a control.
  struct Target {
    CControlUI* control = nullptr;
  };

  ~CAccessibleObjectUI() = default;

  // Finds the object the variant names relative to this one: CHILDID_SELF is this object, a
  // negative id any control of the window, a positive number this object's child of that
  // place (1 first). Fails once the window or the control is gone.
  HRESULT Resolve(const VARIANT& child, Target& target) const;
  HRESULT ResolveSelf(Target& target) const;
  AccessibleInfo Describe(const Target& target) const;
  // One text or number of the description of the object the variant names.
  HRESULT DescribedText(const VARIANT& child, std::wstring AccessibleInfo::*field,
                        BSTR* out) const;
  HRESULT DescribedNumber(const VARIANT& child, LONG AccessibleInfo::*field, VARIANT* out) const;
  // The object of the control (the client object for null) as a new reference.
  IDispatch* ObjectFor(CControlUI* control) const;
  // A variant naming the target as seen from this object: CHILDID_SELF or a new object.
  void SetVariant(VARIANT* out, CControlUI* control, const Target& self) const;
  CControlUI* Root() const;
  HWND Window() const;

  LONG references_ = 1;
  std::shared_ptr<AccessibleSite> site_;
  LONG id_;
};
