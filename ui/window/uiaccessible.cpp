#include "uiaccessible.h"

#include <oleacc.h>

#include "procaddress.h"
#include "uiaccessibleobject.h"
#include "uiaccessibletree.h"
#include "uicontrol.h"
#include "uimanager.h"

CAccessibleWindowUI::CAccessibleWindowUI(CPaintManagerUI& manager)
    : site_(std::make_shared<AccessibleSite>()) {
  site_->manager = &manager;
}

CAccessibleWindowUI::~CAccessibleWindowUI() { Disconnect(); }

void CAccessibleWindowUI::Disconnect() { site_->manager = nullptr; }

bool CAccessibleWindowUI::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                        LRESULT& result) {
  if (site_->manager == nullptr) return false;
  if (message == kMsgAccessibleAction) {
    // What a click does: the control takes the focus and is activated.
    CControlUI* control =
        FindAccessible(site_->manager->GetRoot(), static_cast<LONG>(wParam));
    if (control != nullptr) {
      control->SetFocus();
      control->Activate();
    }
    result = 0;
    return true;
  }
  // The other objects (the window, its frame) are the system's.
  if (message != WM_GETOBJECT || static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT)) {
    return false;
  }
  using FromObject = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
  auto fromObject = LookUpFunction<FromObject>(OleaccModule(), "LresultFromObject");
  if (fromObject == nullptr) return false;
  auto* object = new CAccessibleObjectUI(site_, CHILDID_SELF);
  result = fromObject(IID_IAccessible, wParam, object);
  object->Release();
  // A failure (COM not initialised on this thread) leaves the system's default object.
  return result > 0;
}
