// DPI: every manager's scale, the all-windows DPI and the monitor DPI query.
#include "messagebox.h"
#include "procaddress.h"
#include "uicontrol.h"
#include "uimanager.h"
#include "safelibrary.h"
#include "scopeguard.h"

namespace {

// The process-wide DPI is a function-local static, so it exists on first call without depending on
// the order in which statics are set up; it reads 96 until SetAllDPI stores another value.
int& AllWindowsDpi() {
  static int dpi = 96;
  return dpi;
}

CControlUI* NotifyDpiChanged(CControlUI* control, void*) {
  control->OnDpiChanged();
  return nullptr;
}

}  // namespace

int CPaintManagerUI::GetAllDPI() { return AllWindowsDpi(); }

void CPaintManagerUI::SetAllDPI(int dpi) {
  AllWindowsDpi() = dpi;
  // The loop walks a copy of the manager list, so the list can change during a manager's SetDPI
  // without breaking the iteration.
  for (CPaintManagerUI* manager : std::vector<CPaintManagerUI*>(Managers())) manager->SetDPI(dpi);
}

void CPaintManagerUI::SetDPI(int dpi) {
  // The scale is read before and after SetResourceDPI so the window can be resized by their ratio:
  // a scale going from 100 to 150 turns an 800-pixel-wide window into MulDiv(800, 150, 100) =
  // 1200.
  const int oldScale = GetDPIObj()->GetScale();
  SetResourceDPI(dpi);
  const int newScale = GetDPIObj()->GetScale();
  if (root_ != nullptr) root_->FindControl(NotifyDpiChanged, nullptr, UIFIND_ALL);
  // A maximized window keeps the size the system gives it, and an old scale of 0 is skipped
  // because MulDiv cannot divide by it.
  if (window_ != nullptr && !IsZoomed(window_) && oldScale != 0) {
    RECT rect;
    GetWindowRect(window_, &rect);
    int width = MulDiv(rect.right - rect.left, newScale, oldScale);
    int height = MulDiv(rect.bottom - rect.top, newScale, oldScale);
    SetWindowPos(window_, nullptr, rect.left, rect.top, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (root_ != nullptr) root_->NeedUpdate();
  // Posted, not sent, so the window's handlers see the old and new scale only after SetDPI has
  // returned.
  if (window_ != nullptr) PostMessageW(window_, kMsgDpiChanged, oldScale, newScale);
  if (root_ != nullptr) SendNotify(root_, kNotifyDpiChanged, oldScale, newScale);
}

int CPaintManagerUI::GetMonitorDPI(HMONITOR monitor) {
  using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  constexpr int kEffectiveDpi = 0;
  LibraryGuard shcore(LoadSystemLibrary(L"Shcore.dll"));
  // GetDpiForMonitor is looked up at run time, so a system without it falls through to the screen
  // DC instead of failing to load.
  auto query = LookUpFunction<GetDpiForMonitorFunction>(shcore.Get(), "GetDpiForMonitor");
  UINT x = 0;
  UINT y = 0;
  // Type 0 asks for the effective DPI; only the horizontal value is returned.
  if (query != nullptr && SUCCEEDED(query(monitor, kEffectiveDpi, &x, &y))) {
    return static_cast<int>(x);
  }
  // The fallback is the screen's single system DPI, which is the same for every monitor.
  ShowMessageBox(nullptr, L"GetDpiForMonitor failed", L"Notification", MB_OK);
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi;
}
