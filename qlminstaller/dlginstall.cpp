/*
 * Drives the installer window through its three views on one tab layout. InitWindow finds the
 * skin's controls and fills the welcome view. The install command validates the folder, runs
 * QLMSE_BeforeInstall and starts InstallWorkerProc on its own thread, while two timers animate the
 * install view and move the progress bar. When the worker posts its done message, the bar jumps to
 * its maximum and the next progress tick calls Complete, which notifies the listen window and then
 * shows the completion view or launches the product. The install command, the completion and
 * OnClose all read installing_, and exitCode_ records how the run ended.
 */
#include "dlginstall.h"

#include <process.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

#include "debugoutput.h"
#include "hosttexts.h"
#include "installmgr.h"
#include "installpath.h"
#include "messagebox.h"
#include "qlmlaunch.h"
#include "qlmprocesstoolhelp.h"
#include "qlmscriptengine.h"
#include "startup.h"
#include "uibutton.h"
#include "uihorizontallayout.h"
#include "uilabel.h"
#include "uioption.h"
#include "uiprogress.h"
#include "uirichedit.h"
#include "uitablayout.h"
#include "uiverticallayout.h"

namespace {

constexpr wchar_t kAnimationFrameFormat[] = L"Image/InstallBk%d.png";
constexpr UINT kProgressPeriod = 300;
constexpr UINT kWindowIcon = 128;

// The control when it is of the class behind the interface name (or derived from it).
template <typename T>
T* Checked(CControlUI* control, const wchar_t* interfaceName) {
  // GetInterface gives null for a control of another class, so every pointer found through this is
  // either of type T or null, and the users below check it before use.
  return control != nullptr ? static_cast<T*>(control->GetInterface(interfaceName)) : nullptr;
}

CControlUI* FindIn(CControlUI* view, const wchar_t* name) {
  auto* container = Checked<CContainerUI>(view, L"Container");
  return container != nullptr ? container->FindSubControl(name) : nullptr;
}

QLMScriptEngine& Engine() { return QLMScriptEngine::Instance(); }

// The monitor DPI rounded down to the steps 96, 120, 144, 168 and 192 (below 96 unchanged).
int RoundDpiToStep(int dpi) {
  if (dpi < 96) return dpi;
  if (dpi >= 192) return 192;
  // Integer division floors to the step below: 130 gives 96 + 34 / 24 * 24 = 96 + 24 = 120, and
  // 191 gives 168.
  return 96 + (dpi - 96) / 24 * 24;
}

}  // namespace

// Routes clicks, the licence option's selection change and timer notifications to the handlers
// below by control name, with the base class's map named as the parent.
const CNotifyPump::NotifyMap* CDlgInstall::ClassNotifyMap() {
  static const NotifyMapEntry entries[] = {
      NotifyEntry(kNotifyClick, L"BtnClose", &CDlgInstall::OnCloseRequest),
      NotifyEntry(kNotifyClick, L"BtnLicenceLink", &CDlgInstall::OnLicenceLink),
      NotifyEntry(kNotifyClick, L"BtnInstall", &CDlgInstall::OnInstallCommand),
      NotifyEntry(kNotifyClick, L"BtnSelectPath", &CDlgInstall::OnSelectPath),
      NotifyEntry(kNotifyClick, L"BtnStart", &CDlgInstall::OnStart),
      NotifyEntry(kNotifySelectChanged, L"CheckLicence", &CDlgInstall::OnLicenceChanged),
      NotifyEntry(kNotifyTimer, L"", &CDlgInstall::OnTimer),
      EndOfMap(),
  };
  static const NotifyMap map = {WindowImplBase::ClassNotifyMap(), entries};
  return &map;
}

// Views are looked up across the whole skin, but each view's controls only inside that view, so a
// control of the same name elsewhere is not picked up; a missing view leaves all of its controls
// null as well.
void CDlgInstall::FindControls() {
  tabMain_ = Checked<CTabLayoutUI>(paintManager_.FindControl(std::wstring(L"TabMain")),
                                   L"TabLayout");
  vertInitView_ = Checked<CVerticalLayoutUI>(
      paintManager_.FindControl(std::wstring(L"VertInitView")), L"VerticalLayout");
  btnInstall_ = Checked<CButtonUI>(FindIn(vertInitView_, L"BtnInstall"), L"Button");
  editInstallPath_ = Checked<CRichEditUI>(FindIn(vertInitView_, L"EditInstallPath"), L"RichEdit");
  checkDesktopLaunch_ = Checked<COptionUI>(FindIn(vertInitView_, L"CheckDesktopLaunch"), L"Option");
  checkAutoStartup_ = Checked<COptionUI>(FindIn(vertInitView_, L"CheckAutoStartup"), L"Option");
  checkLicence_ = Checked<COptionUI>(FindIn(vertInitView_, L"CheckLicence"), L"Option");
  vertInstallView_ = Checked<CVerticalLayoutUI>(
      paintManager_.FindControl(std::wstring(L"VertInstallView")), L"VerticalLayout");
  progressInstall_ = Checked<CProgressUI>(FindIn(vertInstallView_, L"ProgressInstall"),
                                          L"Progress");
  labelInstallValue_ = Checked<CLabelUI>(FindIn(vertInstallView_, L"LabelInstallValue"), L"Label");
  vertUpdateView_ = Checked<CVerticalLayoutUI>(
      paintManager_.FindControl(std::wstring(L"VertUpdateView")), L"VerticalLayout");
  vertInfoTipView_ = Checked<CVerticalLayoutUI>(
      paintManager_.FindControl(std::wstring(L"VertInfoTipView")), L"VerticalLayout");
  vertCompleteView_ = Checked<CVerticalLayoutUI>(
      paintManager_.FindControl(std::wstring(L"VertCompleteView")), L"VerticalLayout");
  horizNumber_ = Checked<CHorizontalLayoutUI>(FindIn(vertCompleteView_, L"HorizNumber"),
                                              L"HorizontalLayout");
  btnStart_ = Checked<CButtonUI>(FindIn(vertCompleteView_, L"BtnStart"), L"Button");
  completeViewLabel_ = Checked<CLabelUI>(FindIn(vertCompleteView_, L"CompleteViewlabel"), L"Label");
  horizCaptionBtn_ = Checked<CHorizontalLayoutUI>(
      paintManager_.FindControl(std::wstring(L"HorizCaptionBtn")), L"HorizontalLayout");
  // The controls of a missing view cannot be found: the window still opens, and the install
  // command refuses to start an installation it could not show.
  const struct {
    const void* view;
    const wchar_t* name;
  } views[] = {{vertInitView_, L"VertInitView"},
               {vertInstallView_, L"VertInstallView"},
               {vertCompleteView_, L"VertCompleteView"}};
  for (const auto& view : views) {
    if (view.view == nullptr) DebugLine(L"the skin has no %s", view.name);
  }
}

void CDlgInstall::ApplyMonitorDpi() {
  HMONITOR monitor = MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY);
  CPaintManagerUI::SetAllDPI(RoundDpiToStep(CPaintManagerUI::GetMonitorDPI(monitor)));
}

void CDlgInstall::InitWindow() {
  SetIcon(kWindowIcon);
  std::wstring title =
      HostText("window.title", {{L"product", Engine().GetGlobalString("global_product_name")}});
  SetWindowTextW(window_, title.c_str());
  // The controls are null until FindControls runs, so it must come before the start-up option and
  // the folder edit are touched below.
  FindControls();
  ApplyMonitorDpi();
  if (checkAutoStartup_ != nullptr) {
    checkAutoStartup_->SetVisible(Engine().GetGlobalBoolean("global_startup_check_visable"));
    checkAutoStartup_->Selected(Engine().GetGlobalBoolean("global_startup_check"), true);
  }
  // Replaces a $name$ placeholder in the skin's folder text with the script global of that name.
  PrepareFolderText(editInstallPath_);
  CenterWindow();
}

void CDlgInstall::OnCloseRequest(NotifyMsg&) {
  // Once the completion view shows, the window closes without asking. Before that, closing needs
  // the user's OK and goes through WM_CLOSE with wParam 2, which OnClose holds back while
  // installing_ is set.
  if (vertCompleteView_ != nullptr && vertCompleteView_->IsVisible()) {
    Close(1);
    return;
  }
  const std::wstring question = HostText("window.close.question");
  const std::wstring caption = HostText("window.close.caption");
  if (ShowMessageBox(window_, question.c_str(), caption.c_str(), MB_OKCANCEL | MB_ICONQUESTION) ==
      IDOK) {
    PostMessage(WM_CLOSE, 2, 0);
  }
}

void CDlgInstall::OnLicenceLink(NotifyMsg&) {
  std::wstring address = Engine().GetGlobalString("global_licence_url");
  ShellExecuteW(nullptr, nullptr, address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void CDlgInstall::OnLicenceChanged(NotifyMsg&) {
  if (checkLicence_ != nullptr && btnInstall_ != nullptr) {
    // The install button follows the licence option: it is enabled only while the option is
    // selected.
    btnInstall_->SetEnabled(checkLicence_->IsSelected());
  }
}

void CDlgInstall::OnSelectPath(NotifyMsg&) { PickInstallFolder(window_, editInstallPath_); }

void CDlgInstall::OnInstallCommand(NotifyMsg&) {
  // installing_ stops a second click from starting a second worker; the views and the bar are
  // required because StartInstallation and the timers use them without checking.
  if (installing_ || tabMain_ == nullptr || vertInstallView_ == nullptr ||
      horizCaptionBtn_ == nullptr || progressInstall_ == nullptr) {
    return;
  }
  // RunInstallChecks validates and creates the folder and writes the edit's and options' globals;
  // only then does QLMSE_BeforeInstall run, on this thread, before the worker exists.
  if (!RunInstallChecks(window_, editInstallPath_, vertInitView_)) return;
  CInstallMgr::Instance().BeforeInstall();
  StartInstallation();
}

void CDlgInstall::StartInstallation() {
  tabMain_->SelectItem(vertInstallView_, true);
  // Hiding the caption buttons keeps them out of reach while the installation runs; Complete shows
  // them again.
  horizCaptionBtn_->SetVisible(false);

  HRSRC payload = FindResourceW(nullptr, L"APP.7Z", L"_7Z");
  DWORD size = payload != nullptr ? SizeofResource(nullptr, payload) : 0;
  // The pace scales with the payload's size and is truncated: a 10,000,000-byte resource gives
  // 10,000,000 * 0.000309651279221807 / 100 = 30.96..., stored as 30; a missing resource gives 0.
  auto pace = static_cast<unsigned>(size * 0.000309651279221807 / 100);
  Engine().SetGlobalNumber("global_install_progress_elapse", pace);

  installing_ = true;
  HANDLE worker = reinterpret_cast<HANDLE>(
      _beginthreadex(nullptr, 0, InstallWorkerProc, window_, 0, nullptr));
  if (worker != nullptr) {
    // The worker reports through its posted message, so its handle is not needed and is closed at
    // once; the thread keeps running.
    CloseHandle(worker);
  } else {
    // No worker will ever complete: let the user close the window instead of refusing forever.
    // QLMSE_BeforeInstall has run, so the run ends as failed, not as cancelled.
    installing_ = false;
    exitCode_ = kInstallFailedInstalling;
    DebugLine(L"the install worker did not start (error %lu)\r\n", GetLastError());
  }

  progressInstall_->SetValue(0);
  // Both timers start even when the worker did not start, so the bar still moves. The animation's
  // period is read from the install view's tag as the skin set it, and the tag is then reset to 0
  // to serve as OnTimer's frame counter.
  paintManager_.SetTimer(progressInstall_, kTimerProgress, kProgressPeriod);
  paintManager_.SetTimer(vertInstallView_, kTimerAnimation,
                         static_cast<UINT>(vertInstallView_->GetTag()));
  vertInstallView_->SetTag(0);
}

void CDlgInstall::OnTimer(NotifyMsg& msg) {
  if (msg.sender == nullptr) return;
  if (msg.sender == vertInstallView_ && msg.wParam == kTimerAnimation) {
    // Frames cycle 1, 2, 0, 1, and so on: the first tick after the reset shows InstallBk1.png.
    UINT_PTR frame = (vertInstallView_->GetTag() + 1) % 3;
    vertInstallView_->SetTag(frame);
    wchar_t image[64];
    _snwprintf(image, 64, kAnimationFrameFormat, static_cast<int>(frame));
    image[63] = 0;
    vertInstallView_->SetBkImage(image);
  } else if (msg.sender == progressInstall_ && msg.wParam == kTimerProgress) {
    ProgressTick();
  }
}

void CDlgInstall::ProgressTick() {
  // The bar advances by 2 only while it stays below the maximum. With a maximum of 100 it stops at
  // 98 and waits there. Only the worker's done message sets the maximum, and after it this tick
  // reaches Complete.
  if (progressInstall_->GetValue() + 2 < progressInstall_->GetMaxValue()) {
    progressInstall_->SetValue(progressInstall_->GetValue() + 2);
  }
  UpdateProgressLabel();
  // The worker may be running a hook: the value is published only while no step runs.
  CInstallMgr::Instance().TrySetGlobalNumber("global_install_progress_pos",
                                             progressInstall_->GetValue());
  // Complete kills both timers, so it is reached only once per run.
  if (progressInstall_->GetValue() >= progressInstall_->GetMaxValue()) Complete();
}

void CDlgInstall::UpdateProgressLabel() {
  if (labelInstallValue_ == nullptr || progressInstall_ == nullptr) return;
  labelInstallValue_->SetText(HostText(
      "window.progress", {{L"percent", std::to_wstring(progressInstall_->GetValue())}}));
}

LRESULT CDlgInstall::HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                         bool& handled) {
  // wParam carries the worker's completion number for the completion view; the message still
  // passes on to the base handler.
  if (message == kMsgInstallWorkerDone && progressInstall_ != nullptr) {
    completionNumber_ = static_cast<int>(wParam);
    progressInstall_->SetValue(progressInstall_->GetMaxValue());
  }
  return WindowImplBase::HandleCustomMessage(message, wParam, lParam, handled);
}

void CDlgInstall::Complete() {
  if (tabMain_ == nullptr || btnStart_ == nullptr || horizCaptionBtn_ == nullptr ||
      vertInstallView_ == nullptr || progressInstall_ == nullptr) {
    return;
  }
  // Both timers are killed first so that no later tick can call Complete again.
  paintManager_.KillTimer(vertInstallView_, kTimerAnimation);
  paintManager_.KillTimer(progressInstall_, kTimerProgress);
  progressInstall_->SetValue(progressInstall_->GetMaxValue());
  UpdateProgressLabel();
  // Paints the full bar and its label before the view changes or the product starts.
  UpdateWindow(window_);
  horizCaptionBtn_->SetVisible(true);
  // From here on OnClose lets the window close, and the run counts as completed even if the window
  // is closed later.
  installing_ = false;
  exitCode_ = kInstallCompleted;
  // SendMessage returns only after the listen window has handled the message, so this happens
  // before the view changes.
  if (listenWindow_ != nullptr) ::SendMessageW(listenWindow_, kMsgInstallationOver, 0, 0);
  ForceForegroundWindow(window_);
  if (Engine().GetGlobalBoolean("global_show_completewindow")) {
    if (vertCompleteView_ != nullptr) tabMain_->SelectItem(vertCompleteView_, false);
    btnStart_->SetFocus();
    ShowCompletionNumber();
  } else {
    LaunchProduct();
  }
}

void CDlgInstall::ShowCompletionNumber() {
  if (horizNumber_ == nullptr) return;
  // One box is made per character of the number: 1342395 gives seven boxes of one digit each.
  // RemoveAll first keeps a second call from adding to the boxes of the first.
  horizNumber_->RemoveAll();
  wchar_t digits[16];
  _snwprintf(digits, 16, L"%d", completionNumber_);
  // _snwprintf writes no terminator when the text fills the buffer, so the last slot is set by
  // hand; 16 slots hold any int with its sign.
  digits[15] = 0;
  for (const wchar_t* digit = digits; *digit != 0; ++digit) {
    auto* box = new CHorizontalLayoutUI();
    box->SetFixedWidth(28);
    box->SetFixedHeight(36);
    auto* label = new CLabelUI();
    label->SetFixedWidth(24);
    label->SetText(std::wstring(1, *digit));
    label->SetBorderRound(SIZE{2, 2});
    label->SetBorderColor(0xFF1FC880);
    label->SetBorderRect(RECT{1, 1, 2, 2});
    label->SetAttribute(L"align", L"center");
    label->SetAttribute(L"valign", L"vcenter");
    label->SetFont(18);
    label->SetTextColor(0xFF1FC880);
    label->SetAttribute(L"horzpaddingcenter", L"true");
    box->Add(label);
    horizNumber_->Add(box);
  }
}

void CDlgInstall::OnStart(NotifyMsg&) { LaunchProduct(); }

void CDlgInstall::LaunchProduct() {
  wchar_t folder[MAX_PATH] = {};
  ExpandEnvironmentStringsW(Engine().GetGlobalString("global_install_path").c_str(), folder,
                            MAX_PATH);
  wchar_t file[MAX_PATH * 2] = {};
  // The executable's path is the expanded install folder joined with global_main_app_name, bounded
  // by twice MAX_PATH and the terminator set below.
  _snwprintf(file, MAX_PATH * 2, L"%ls\\%ls", folder,
             Engine().GetGlobalString("global_main_app_name").c_str());
  file[MAX_PATH * 2 - 1] = 0;
  std::wstring parameters = Engine().GetGlobalString("global_start_parameter");
  // The product inherits this process's token: it gets no debug privilege that ending
  // processes or a script enabled here.
  EnablePrivilege(L"SeDebugPrivilege", false);
  // Either way, global_start_parameter is passed as the product's arguments.
  if (Engine().GetGlobalBoolean("global_startuseexplorer_level")) {
    DebugLine(L"ProcessLauncherExplorerLevel~!\r\n");
    ProcessLauncherExplorerLevel(file, parameters);
  } else {
    ShellExecuteW(nullptr, nullptr, file, parameters.c_str(), nullptr, SW_SHOWNORMAL);
  }
  // QLMSE_AfterComplete runs only after the product was launched, and the window is closed with
  // wParam 1 afterwards; a script error in the hook ends the process with kInstallFailedInstalling
  // first.
  CInstallMgr::Instance().AfterComplete();
  PostMessage(WM_CLOSE, 1, 0);
}

LRESULT CDlgInstall::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  // While the worker runs its hooks the window stays: ending the run under it would leave
  // the product half installed and the listen window without its message.
  handled = installing_;
  return 0;
}

LRESULT CDlgInstall::OnDestroy(UINT, WPARAM, LPARAM, bool& handled) {
  // Ending the message loop when the window is destroyed ends the installer's UI.
  PostQuitMessage(0);
  handled = false;
  return 0;
}
