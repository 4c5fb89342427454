// The installer window in this process with the product's skin: initialisation, the welcome
// view's checks and messages, the installation with its hooks, timers and completion, the
// launch and the close requests. Clicks are real window messages at the controls' places.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dlginstall.h"
#include "hosttexts.h"
#include "installmgr.h"
#include "qlmprocesstoolhelp.h"
#include "qlmscriptengine.h"
#include "scripttest.h"
#include "stringconv.h"
#include "testsupport.h"
#include "uicontainer.h"
#include "uilabel.h"
#include "uioption.h"
#include "uiprogress.h"
#include "uitablayout.h"
#include "uitestwindow.h"

namespace {

// Names the manual-reset event that SetUp creates unsignalled and that the OnInstall hook opens by
// name. While it stays unsignalled, the worker waits inside OnInstall for up to 60 seconds. Once
// set, it stays set, so every later install in the same test passes straight through. Tests that
// must reach completion set it before or during the install.
constexpr wchar_t kHoldEvent[] = L"QLMInstallerWindowTestHold";

// The configuration and hooks of the test product. Each hook notes its name and thread;
// OnInstall waits while the test holds the event.
const char kScripts[] = R"lua(
local k = GLibTab.kernel32
local thread = k:Get('GetCurrentThreadId', 'uint')
local openEvent = k:Get('OpenEventW', 'ptr')
local wait = k:Get('WaitForSingleObject', 'uint')
local close = k:Get('CloseHandle', 'bool')
record = {}
local function note(hook) record[#record + 1] = hook .. ':' .. thread() end
global_product_name = "QLM Test"
global_install_basepath = "QLMTest"
global_install_path = ""
global_main_app_name = "qlm_test_launchprobe.exe"
global_start_parameter = "--from-installer 1"
global_startuseexplorer_level = false
global_show_completewindow = true
global_need_disk_space = "1024"
global_startup_check_visable = false
global_startup_check = false
global_licence_url = ""
BackUpPath = ""
function QLMSE_BeforeInstall() note("BeforeInstall") end
function QLMSE_OnInstall()
  note("OnInstall")
  local hold = openEvent(0x00100000, 0, WString.New(nil, 'QLMInstallerWindowTestHold'))
  if hold ~= nil and hold ~= 0 then
    wait(hold, 60000)
    close(hold)
  end
end
function QLMSE_BeforeComplete() note("BeforeComplete") end
function QLMSE_AfterComplete() note("AfterComplete") end
)lua";

// Counts message 3014, as the listen window of another program would.
class Listener {
 public:
  // A later test registers the class again. That registration fails because the class already
  // exists in the process, but the class stays in place, so CreateWindowW still finds it.
  Listener() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = Proc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"QLMWindowTestListener";
    RegisterClassW(&windowClass);
    window_ = CreateWindowW(L"QLMWindowTestListener", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                            windowClass.hInstance, nullptr);
    // count_ is static because Proc is static and has no instance pointer. Resetting it here makes
    // each test count from zero.
    count_ = 0;
  }
  ~Listener() { DestroyWindow(window_); }
  HWND Window() const { return window_; }
  int Count() const { return count_; }

 private:
  // Message 3014 is answered with 0 and counted. Every other message goes to default handling so
  // the hidden popup behaves normally.
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == 3014) {
      ++count_;
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
  HWND window_;
  static int count_;
};
int Listener::count_ = 0;

// Notes the time at which message 11032 reached the window.
class DoneWatch : public IMessageFilterUI {
 public:
  // Keeps the tick of the latest arrival and leaves the handled flag alone, so the window still
  // processes the message itself.
  LRESULT MessageHandler(UINT message, WPARAM, LPARAM, bool&) override {
    if (message == kMsgInstallWorkerDone) at = GetTickCount();
    return 0;
  }
  // Zero means the message has not been seen yet, which the test rules out with ASSERT_NE before
  // using the value.
  DWORD at = 0;
};

class InstallerWindowTest : public ::testing::Test {
 protected:
  // The instance and skin path must be set before any window is created. The product scripts run
  // before the path override, so each test installs into its own fresh target folder. The event
  // exists before any install, so OnInstall finds it.
  void SetUp() override {
    CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
    CPaintManagerUI::SetResourcePath((ModuleFolder() + L"..\\Res\\Skin").c_str());
    RunChunk(kScripts);
    RunChunk("global_install_path = " + Quote(target_.Path() + L"\\App"));
    hold_ = CreateEventW(nullptr, TRUE, FALSE, kHoldEvent);
    launchRecord_ = folder_ / L"launch.txt";
    // The launched probe's record is expected at this path inside folder_, which the launch tests
    // read back.
    SetEnvironmentVariableW(L"QLM_TEST_LAUNCH_RECORD", launchRecord_.c_str());
  }
  void TearDown() override {
    // Signalling first lets a worker still waiting in OnInstall return before the window and the
    // paint manager are torn down.
    SetEvent(hold_);
    if (window_ != nullptr && IsWindow(window_->GetHWND())) DestroyWindow(window_->GetHWND());
    // Pumping lets the destruction messages be handled while the CDlgInstall object still exists;
    // only then is it deleted.
    PumpMessages(50);
    window_.reset();
    CloseHandle(hold_);
    CPaintManagerUI::Term();
  }

  // Replaces any earlier window object. Loops destroy the previous window before calling Open
  // again. The 100 ms pump lets initialisation messages run before the test inspects controls.
  CDlgInstall& Open(HWND listen = nullptr) {
    window_ = std::make_unique<CDlgInstall>(listen);
    window_->Create(nullptr, L"", 0x96C80000, 0x100, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, nullptr);
    PumpMessages(100);
    return *window_;
  }
  // Returns nullptr for a name absent from the loaded layout, which the skin test checks directly.
  CControlUI* Find(const wchar_t* name) {
    return window_->GetPaintManager().FindControl(std::wstring(name));
  }
  // A press and release of the left button at the middle of the control.
  void Click(const wchar_t* name) {
    // The ASSERT returns only from this helper, not from the calling test. The click goes to the
    // midpoint: a control spanning x 100 to 200 is hit at x 150.
    CControlUI* control = Find(name);
    ASSERT_NE(control, nullptr) << name;
    const RECT& rect = control->GetPos();
    ClickAt(window_->GetHWND(), (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  }
  // Needs window_ to be set; after DestroyWindow this turns false while the object itself still
  // exists.
  bool Alive() const { return IsWindow(window_->GetHWND()) != FALSE; }
  // The view that the tab layout shows.
  std::wstring View() {
    // Gives the name of the tab layout's current child, such as VertInitView or VertCompleteView.
    auto* tabs = static_cast<CTabLayoutUI*>(Find(L"TabMain")->GetInterface(L"TabLayout"));
    return tabs->GetItemAt(tabs->GetCurSel())->GetName();
  }
  CProgressUI* Bar() {
    return static_cast<CProgressUI*>(Find(L"ProgressInstall")->GetInterface(L"Progress"));
  }
  // The hooks run so far, with "window" or "worker" for the thread.
  std::string Hooks() {
    // Joins the Lua record table into one global so it can be read as a single string. Each note
    // is "Hook:threadId".
    RunChunk("record_text = table.concat(record, ' ')");
    std::istringstream notes(
        WideToUtf8(QLMScriptEngine::Instance().GetGlobalString("record_text")));
    const std::string window = std::to_string(GetCurrentThreadId());
    std::string hooks;
    for (std::string note; notes >> note;) {
      const size_t colon = note.find(':');
      if (!hooks.empty()) hooks += ' ';
      // The substring keeps the colon. Ids equal to the test thread, which pumps the window's
      // messages, become "window". For example, "OnInstall:4120" on test thread 3900 becomes
      // "OnInstall:worker". An empty record yields "".
      hooks += note.substr(0, colon + 1) + (note.substr(colon + 1) == window ? "window" : "worker");
    }
    return hooks;
  }
  // Writes the edit control's text directly, without typed input.
  void SetFolder(const std::wstring& folder) { Find(L"EditInstallPath")->SetText(folder); }

  // Both folders exist before SetUp runs. window_ is declared last, so it is destroyed before
  // them.
  TempFolder folder_{L"qlmwin"};
  TempFolder target_{L"qlmtarget"};
  std::wstring launchRecord_;
  HANDLE hold_ = nullptr;
  std::unique_ptr<CDlgInstall> window_;
};

// The visibility globals are set before Open because the window reads them at initialisation.
// Centring example: a work area from 0 to 1920 gives left 960 - 300 = 660 for the 600-wide client.
TEST_F(InstallerWindowTest, InitialisesFromTheScriptsAndTheSkin) {
  RunChunk("global_startup_check_visable = true global_startup_check = true");
  CDlgInstall& window = Open();
  wchar_t text[64] = {};
  GetWindowTextW(window.GetHWND(), text, 64);
  EXPECT_STREQ(text, L"QLM Test安装");
  GetClassNameW(window.GetHWND(), text, 64);
  EXPECT_STREQ(text, L"CDlgInstall");
  EXPECT_EQ(GetWindowLongW(window.GetHWND(), GWL_STYLE) & WS_CAPTION, 0);
  RECT client;
  GetClientRect(window.GetHWND(), &client);
  EXPECT_EQ(client.right, 600);
  EXPECT_EQ(client.bottom, 460);
  RECT rect;
  GetWindowRect(window.GetHWND(), &rect);
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window.GetHWND(), MONITOR_DEFAULTTOPRIMARY), &monitor);
  EXPECT_EQ(rect.left, (monitor.rcWork.left + monitor.rcWork.right) / 2 - 300);
  EXPECT_EQ(rect.top, (monitor.rcWork.top + monitor.rcWork.bottom) / 2 - 230);
  EXPECT_EQ(Find(L"EditInstallPath")->GetText(), target_.Path() + L"\\App");
  auto* autoStart = static_cast<COptionUI*>(Find(L"CheckAutoStartup")->GetInterface(L"Option"));
  EXPECT_TRUE(autoStart->IsVisible());
  EXPECT_TRUE(autoStart->IsSelected());
  EXPECT_EQ(View(), L"VertInitView");
}

// The licence box starts checked. The click on the disabled install button must run no hook.
TEST_F(InstallerWindowTest, TheAgreementCheckBoxEnablesTheInstallButton) {
  Open();
  CControlUI* install = Find(L"BtnInstall");
  EXPECT_TRUE(install->IsEnabled());
  Click(L"CheckLicence");
  EXPECT_FALSE(install->IsEnabled());
  Click(L"BtnInstall");
  EXPECT_EQ(Hooks(), "");
  Click(L"CheckLicence");
  EXPECT_TRUE(install->IsEnabled());
}

// With an empty global, the edit keeps the skin's placeholder text, and that text is then refused
// as an invalid path.
TEST_F(InstallerWindowTest, AnEmptyGlobalKeepsThePlaceholderAndTheInstallIsRefused) {
  RunChunk("global_install_path = ''");
  Open();
  EXPECT_EQ(Find(L"EditInstallPath")->GetText(), L"$global_install_path$");
  // The answerer is set up before the click because the modal box appears during it.
  MessageBoxAnswerer answerer(L"错误", IDOK);
  Click(L"BtnInstall");
  ASSERT_TRUE(answerer.Wait(5000));
  EXPECT_EQ(answerer.LastText(), L"安装路径非法，请重新修改！");
  EXPECT_EQ(View(), L"VertInitView");
  EXPECT_EQ(Hooks(), "");
}

// The Windows folder as the system names it.
std::wstring WindowsFolder() {
  wchar_t folder[MAX_PATH] = {};
  GetWindowsDirectoryW(folder, MAX_PATH);
  return folder;
}

// The backup setting passes through C++ and then Lua escaping, arriving as the UNC path
// \\server\backup. The space figure is 9223372036854775807 divided by 1048576, shown to two places
// as 8796093022208.00.
TEST_F(InstallerWindowTest, TheInstallChecksRefuseWithTheirMessages) {
  const std::wstring protectedText = L"安装路径不能是磁盘根目录或系统目录，请重新修改！";
  const std::wstring belowWindows = WindowsFolder() + L"\\QLMTestNeverMade";
  const struct {
    const char* label;
    std::wstring folder;
    std::string settings;
    const wchar_t* caption;
    std::wstring text;
  } cases[] = {
      {"UNC path", L"\\\\server\\share\\dir", "", L"错误", L"安装路径非法，请重新修改！"},
      {"missing drive", L"Q:\\dir", "", L"错误", L"安装路径非法，请重新修改！"},
      {"backup folder", target_ / L"App", "BackUpPath = '\\\\\\\\server\\\\backup'", L"错误",
       L"备份路径非法，请重新修改！"},
      {"free space", target_ / L"Big\\", "global_need_disk_space = '9223372036854775807'",
       L"提示", L"磁盘剩余可用空间不足,安装程序需要8796093022208.00MB的空间来完成安装！"},
      {"drive root", L"C:\\", "", L"提示", protectedText},
      {"bare drive", L"D:", "", L"提示", protectedText},
      {"Windows folder", WindowsFolder(), "", L"提示", protectedText},
      {"below the Windows folder", belowWindows, "", L"提示", protectedText},
  };
  // kScripts runs again for each case so that the previous case's settings do not carry over.
  for (const auto& c : cases) {
    RunChunk(kScripts);
    RunChunk(c.settings);
    Open();
    SetFolder(c.folder);
    MessageBoxAnswerer answerer(c.caption, IDOK);
    Click(L"BtnInstall");
    ASSERT_TRUE(answerer.Wait(5000)) << c.label;
    EXPECT_EQ(answerer.LastText(), c.text) << c.label;
    EXPECT_EQ(View(), L"VertInitView") << c.label;
    EXPECT_EQ(Hooks(), "") << c.label;
    // The window is destroyed here so that the next Open starts from a closed window.
    DestroyWindow(window_->GetHWND());
    PumpMessages(20);
  }
  // A refused protected folder is not made; the folder of the free-space case was, and the
  // globals were written (the folder without its trailing backslash) before the check stopped.
  EXPECT_FALSE(FileExists(belowWindows));
  EXPECT_TRUE(FileExists(target_ / L"Big"));
  QLMScriptEngine& engine = QLMScriptEngine::Instance();
  EXPECT_EQ(engine.GetGlobalString("InstallPath"), target_ / L"Big");
  EXPECT_TRUE(engine.GetGlobalBoolean("LicenceChk"));
  EXPECT_TRUE(engine.GetGlobalBoolean("DesktopShortcutChk"));
}

// The listener stands in as the listen window passed to the dialog. The DoneWatch filter records
// when the worker's done message arrives.
TEST_F(InstallerWindowTest, TheInstallationRunsItsHooksPacesTheBarAndCompletes) {
  Listener listener;
  CDlgInstall& window = Open(listener.Window());
  DoneWatch done;
  window.GetPaintManager().AddMessageFilter(&done);
  Click(L"BtnInstall");
  EXPECT_EQ(View(), L"VertInstallView");
  EXPECT_FALSE(Find(L"HorizCaptionBtn")->IsVisible());
  // Reads zero immediately after the install starts.
  EXPECT_EQ(QLMScriptEngine::Instance().GetGlobalInteger("global_install_progress_elapse"), 0);

  // Two more every 300 ms.
  ASSERT_TRUE(PumpUntil([&] { return Bar()->GetValue() >= 2; }, 2000));
  // 1500 ms spans about five 300 ms ticks, or 10 steps. The bounds 6 to 12 allow for timer jitter,
  // and the climb is always even because each tick adds 2.
  int first = Bar()->GetValue();
  PumpMessages(1500);
  int climbed = Bar()->GetValue() - first;
  EXPECT_EQ(climbed % 2, 0);
  EXPECT_GE(climbed, 6);
  EXPECT_LE(climbed, 12);
  // The bar waits at 98 while the worker runs.
  Bar()->SetValue(96);
  PumpMessages(1000);
  EXPECT_EQ(Bar()->GetValue(), 98);
  auto* label = static_cast<CLabelUI*>(Find(L"LabelInstallValue")->GetInterface(L"Label"));
  EXPECT_EQ(label->GetText(), L"安装中...  (98％)");
  // A close request now is refused.
  SendMessageW(window.GetHWND(), WM_CLOSE, 0, 0);
  // WM_CLOSE is sent synchronously, so the window has already refused it here, and it has not
  // notified the listener.
  EXPECT_TRUE(Alive());
  EXPECT_EQ(listener.Count(), 0);

  SetEvent(hold_);
  ASSERT_TRUE(PumpUntil([&] { return View() == L"VertCompleteView"; }, 10000));
  DWORD completed = GetTickCount();
  ASSERT_NE(done.at, 0u);
  // Completion must follow the done message within one 300 ms tick plus 150 ms of slack.
  EXPECT_LE(completed - done.at, 300u + 150u);
  EXPECT_EQ(label->GetText(), L"安装中...  (100％)");
  EXPECT_TRUE(Find(L"HorizCaptionBtn")->IsVisible());
  EXPECT_EQ(listener.Count(), 1);
  EXPECT_EQ(Hooks(), "BeforeInstall:window OnInstall:worker BeforeComplete:worker");
  // The completion number, digit by digit.
  auto* number = static_cast<CContainerUI*>(Find(L"HorizNumber")->GetInterface(L"Container"));
  // Expects seven boxes of width 28, each holding one digit as its first child.
  ASSERT_EQ(number->GetCount(), 7);
  std::wstring digits;
  for (int i = 0; i < number->GetCount(); ++i) {
    auto* box = static_cast<CContainerUI*>(number->GetItemAt(i)->GetInterface(L"Container"));
    EXPECT_EQ(box->GetFixedWidth(), 28);
    digits += box->GetItemAt(0)->GetText();
  }
  EXPECT_EQ(digits, L"1342395");
  // Focus lands on the start button once the completion view shows.
  EXPECT_EQ(window.GetPaintManager().GetFocus(), Find(L"BtnStart"));

  // Start launches the product with its parameters, runs AfterComplete and closes.
  CopyFileW((BinFolder() + L"qlm_test_launchprobe.exe").c_str(),
            (target_ / L"App\\qlm_test_launchprobe.exe").c_str(), FALSE);
  Click(L"BtnStart");
  ASSERT_TRUE(PumpUntil([&] { return !Alive(); }, 5000));
  EXPECT_EQ(Hooks(),
            "BeforeInstall:window OnInstall:worker BeforeComplete:worker AfterComplete:window");
  // The probe creates its record before it writes it.
  EXPECT_TRUE(PumpUntil(
      [&] { return ReadFileBytes(launchRecord_).find("--from-installer 1") != std::string::npos; },
      10000));
  EXPECT_EQ(listener.Count(), 1);
}

// The install path here is the target root itself, where the probe is copied.
TEST_F(InstallerWindowTest, WithoutTheCompletionViewTheProductStartsAtOnce) {
  RunChunk("global_show_completewindow = false");
  CopyFileW((BinFolder() + L"qlm_test_launchprobe.exe").c_str(),
            (target_.Path() + L"\\qlm_test_launchprobe.exe").c_str(), FALSE);
  RunChunk("global_install_path = " + Quote(target_.Path()));
  // As ending the product's processes or a script may have left it.
  ASSERT_TRUE(EnablePrivilege(L"SeDebugPrivilege", true));
  // Setting the hold before Open makes OnInstall return at once, so the window closes without a
  // completion view.
  SetEvent(hold_);
  Open();
  Click(L"BtnInstall");
  ASSERT_TRUE(PumpUntil([&] { return !Alive(); }, 10000));
  EXPECT_EQ(Hooks(),
            "BeforeInstall:window OnInstall:worker BeforeComplete:worker AfterComplete:window");
  // Polls until the probe's line appears, then checks its exact wording.
  ASSERT_TRUE(PumpUntil(
      [&] { return ReadFileBytes(launchRecord_).find("debug privilege") != std::string::npos; },
      10000));
  EXPECT_NE(ReadFileBytes(launchRecord_).find("debug privilege not enabled"), std::string::npos)
      << "the product inherited the installer's debug privilege";
}

// Cancel keeps the window open, and OK closes it. Before any install, the listener receives
// nothing.
TEST_F(InstallerWindowTest, TheCloseButtonAsksOnTheWelcomeViewAndClosesTheCompletionView) {
  Listener listener;
  Open(listener.Window());
  {
    MessageBoxAnswerer answerer(L"提醒", IDCANCEL);
    Click(L"BtnClose");
    ASSERT_TRUE(answerer.Wait(5000));
    EXPECT_EQ(answerer.LastText(), L"您确定要退出安装程序？");
  }
  PumpMessages(100);
  EXPECT_TRUE(Alive());
  {
    MessageBoxAnswerer answerer(L"提醒", IDOK);
    Click(L"BtnClose");
    ASSERT_TRUE(answerer.Wait(5000));
  }
  ASSERT_TRUE(PumpUntil([&] { return !Alive(); }, 5000));
  EXPECT_EQ(listener.Count(), 0);

  // After completion the close button closes at once, without launch or AfterComplete.
  SetEvent(hold_);
  Open(listener.Window());
  Click(L"BtnInstall");
  ASSERT_TRUE(PumpUntil([&] { return View() == L"VertCompleteView"; }, 10000));
  Click(L"BtnClose");
  ASSERT_TRUE(PumpUntil([&] { return !Alive(); }, 5000));
  EXPECT_EQ(Hooks(), "BeforeInstall:window OnInstall:worker BeforeComplete:worker");
  // Closing from the completion view must not write a launch record.
  EXPECT_FALSE(FileExists(launchRecord_));
  EXPECT_EQ(listener.Count(), 1);
}

TEST_F(InstallerWindowTest, ASkinWithoutTheInstallViewStartsNoInstallation) {
  // The product's layout without its install view.
  std::string layout = ReadFileBytes(ModuleFolder() + L"..\\Res\\Skin\\Layout\\Layout.xml");
  // The cut runs from the view's opening tag to the first closing tag after the progress label. 17
  // is the length of "</VerticalLayout>", so the closing tag is removed too. This relies on no
  // other VerticalLayout closing between the label and the view's end.
  size_t begin = layout.find("<VerticalLayout name=\"VertInstallView\"");
  size_t end = layout.find("</VerticalLayout>", layout.find("LabelInstallValue"));
  ASSERT_NE(begin, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  layout.erase(begin, end + 17 - begin);
  TempFolder skin(L"qlmskin");
  CreateDirectoryW((skin / L"Layout").c_str(), nullptr);
  ASSERT_TRUE(WriteFileBytes(skin / L"Layout\\Layout.xml", layout));
  // font.xml is copied because the new resource path replaces the skin folder entirely.
  CopyFileW((ModuleFolder() + L"..\\Res\\Skin\\font.xml").c_str(), (skin / L"font.xml").c_str(),
            FALSE);
  // Overrides the path set in SetUp for this test only.
  CPaintManagerUI::SetResourcePath(skin.Path().c_str());
  Open();
  ASSERT_EQ(Find(L"VertInstallView"), nullptr);
  Click(L"BtnInstall");
  PumpMessages(100);
  EXPECT_TRUE(Alive());
  EXPECT_EQ(View(), L"VertInitView");
  EXPECT_EQ(Hooks(), "");
}

// The window's own texts and boxes in each language table, read through the real window and
// boxes: the title, the close question, the folder refusals and the progress label; in
// English no Chinese is left anywhere in the window, the skin's texts included.
class InstallerWindowLanguageTest : public InstallerWindowTest,
                                    public testing::WithParamInterface<const wchar_t*> {
 protected:
  // The language is set before the base SetUp so it already holds when scripts run and windows are
  // created. It is cleared after the base TearDown.
  void SetUp() override {
    SetHostLanguage(GetParam());
    InstallerWindowTest::SetUp();
  }
  void TearDown() override {
    InstallerWindowTest::TearDown();
    SetHostLanguage(L"");
  }
  // A text of the table under test.
  std::wstring Text(const char* key, TextValues values = {}) {
    // Looks the key up in the table for the parameter's language, then fills the named
    // placeholders with the given values.
    return FillPlaceholders(FindHostTable(GetParam())->at(key), values);
  }
  // Every text and tooltip of the window's controls.
  std::vector<std::wstring> ControlTexts() {
    std::vector<std::wstring> texts;
    // The callback always returns nullptr, so the search never stops early. With UIFIND_ALL it
    // adds two entries per control, text and tooltip, including empty ones.
    window_->GetPaintManager().GetRoot()->FindControl(
        [](CControlUI* control, void* data) -> CControlUI* {
          auto* found = static_cast<std::vector<std::wstring>*>(data);
          found->push_back(control->GetText());
          found->push_back(control->GetToolTip());
          return nullptr;
        },
        &texts, UIFIND_ALL);
    return texts;
  }
};

// The first range covers CJK punctuation, kana and ideographs. The second covers full-width forms
// such as the ％ and ！ used in the Chinese texts.
bool HasChinese(const std::wstring& text) {
  return std::any_of(text.begin(), text.end(), [](wchar_t c) {
    return (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF);
  });
}

TEST_P(InstallerWindowLanguageTest, TheWindowsTextsAndBoxesSpeakTheChosenLanguage) {
  std::vector<std::wstring> shown;
  CDlgInstall& window = Open();
  wchar_t title[128] = {};
  GetWindowTextW(window.GetHWND(), title, 128);
  // The title is built from the table with the product name filled in.
  EXPECT_EQ(title, Text("window.title", {{L"product", L"QLM Test"}}));
  shown.push_back(title);
  {
    MessageBoxAnswerer answerer(Text("window.close.caption"), IDCANCEL);
    Click(L"BtnClose");
    ASSERT_TRUE(answerer.Wait(5000));
    EXPECT_EQ(answerer.LastText(), Text("window.close.question"));
    shown.push_back(answerer.LastText());
  }
  // The controls are gathered while the welcome view is up, after the close question was
  // cancelled.
  const std::vector<std::wstring> controls = ControlTexts();
  shown.insert(shown.end(), controls.begin(), controls.end());
  DestroyWindow(window_->GetHWND());
  PumpMessages(20);

  const struct {
    std::wstring folder;
    std::string settings;
    const char* caption;
    std::wstring text;
  } refusals[] = {
      {L"Q:\\dir", "", "path.invalid.caption", Text("path.invalid")},
      {target_ / L"App", "BackUpPath = '\\\\\\\\server\\\\backup'", "path.invalid.caption",
       Text("path.invalid_backup")},
      {target_ / L"Big", "global_need_disk_space = '9223372036854775807'",
       "path.no_space.caption", Text("path.no_space", {{L"size", L"8796093022208.00"}})},
      {L"C:\\", "", "path.protected.caption", Text("path.protected")},
  };
  // Each refusal reloads the scripts, applies its settings, and destroys its window before the
  // next one. The caption and text are both added to the shown texts.
  for (const auto& refusal : refusals) {
    RunChunk(kScripts);
    RunChunk(refusal.settings);
    Open();
    SetFolder(refusal.folder);
    MessageBoxAnswerer answerer(Text(refusal.caption), IDOK);
    Click(L"BtnInstall");
    ASSERT_TRUE(answerer.Wait(5000)) << refusal.caption;
    EXPECT_EQ(answerer.LastText(), refusal.text);
    shown.push_back(Text(refusal.caption));
    shown.push_back(answerer.LastText());
    DestroyWindow(window_->GetHWND());
    PumpMessages(20);
  }

  // The install path is set again because the last refusal ran the scripts afresh.
  RunChunk(kScripts);
  RunChunk("global_install_path = " + Quote(target_.Path() + L"\\App"));
  Open();
  Click(L"BtnInstall");
  ASSERT_TRUE(PumpUntil([&] { return Bar()->GetValue() >= 2; }, 2000));
  const std::wstring progress = Find(L"LabelInstallValue")->GetText();
  // No messages are pumped between reading the label and reading the bar, so the timer cannot move
  // the value in between.
  EXPECT_EQ(progress, Text("window.progress", {{L"percent", std::to_wstring(Bar()->GetValue())}}));
  shown.push_back(progress);

  // Only the English table is checked for leftover Chinese. This covers everything collected in
  // shown, the skin's control texts included.
  if (std::wstring(GetParam()) == L"en-US") {
    for (const std::wstring& text : shown) EXPECT_FALSE(HasChinese(text)) << WideToUtf8(text);
  }
}

// The name generator turns the parameter's first character into "Chinese" for "z" and "English"
// otherwise, because gtest names accept only letters, digits and underscores, not "zh-CN".
INSTANTIATE_TEST_SUITE_P(Tables, InstallerWindowLanguageTest, testing::Values(L"zh-CN", L"en-US"),
                         [](const testing::TestParamInfo<const wchar_t*>& info) {
                           return info.param[0] == L'z' ? std::string("Chinese")
                                                        : std::string("English");
                         });

}  // namespace
