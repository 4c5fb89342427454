// Active Accessibility for a skinned window: none of its controls is a native window, so the
// window answers WM_GETOBJECT with an object of its own whose children follow the control
// tree (uiaccessibleobject.h), and runs the default actions that clients ask for.
#pragma once
#include <windows.h>

#include <memory>

class CPaintManagerUI;
struct AccessibleSite;

class CAccessibleWindowUI {
 public:
  explicit CAccessibleWindowUI(CPaintManagerUI& manager);
  ~CAccessibleWindowUI();
  CAccessibleWindowUI(const CAccessibleWindowUI&) = delete;
  CAccessibleWindowUI& operator=(const CAccessibleWindowUI&) = delete;

  // WM_GETOBJECT for the client area and the posted default actions; true when handled.
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  // The window is going: the objects that clients still hold fail from now on.
  void Disconnect();

 private:
  std::shared_ptr<AccessibleSite> site_;
};
