// The installer's exit codes, read from real runs under Wine: every row of the table on the
// silent and the window road, through an installer packed by qlmpack and through
// QLMInstaller.exe itself (its debug mode, with the same scripts and skin as files), and the
// answers taken where no user can answer a box. Each run records the hooks that ran, so a case
// also shows that nothing after the failing step ran. The switches that deployment tools type
// (/VERYSILENT, /DIR=, /LOG=, /SUPPRESSMSGBOXES) and the restart code have rows of their own.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "debugcapture.h"
#include "scopeguard.h"
#include "stringconv.h"
#include "testsupport.h"

namespace {

constexpr wchar_t kErrorCaption[] = L":-( 杯具，脚本执行时发生错误";
constexpr wchar_t kCloseCaption[] = L"提醒";
constexpr wchar_t kDeleteCaption[] = L"提示";
constexpr wchar_t kQuestionCaption[] = L"QLM Exit Test";
constexpr UINT kMsgInstallationOver = 3014;
constexpr DWORD kRunTimeoutMs = 120000;

// Client points of the test skin (skin/Layout/Layout.xml) at 100 %.
constexpr POINT kInstallButton = {200, 110};
constexpr POINT kCloseButton = {200, 250};

std::wstring DataFolder() { return Utf8ToWide(QLM_EXIT_TEST_DATA) + L"\\"; }

// The listening window of another program, on a thread of its own so that the installer's
// SendMessageW is answered while the test waits for the installer to end.
class Listener {
 public:
  Listener() {
    thread_ = std::thread([this] {
      WNDCLASSW windowClass = {};
      windowClass.lpfnWndProc = Proc;
      windowClass.hInstance = GetModuleHandleW(nullptr);
      windowClass.lpszClassName = L"QLMExitTestListener";
      RegisterClassW(&windowClass);
      HWND window = CreateWindowW(L"QLMExitTestListener", L"", WS_POPUP, 0, 0, 1, 1, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      window_ = window;
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
      DestroyWindow(window);
    });
    while (window_ == nullptr) Sleep(10);
  }
  ~Listener() {
    PostMessageW(window_, WM_QUIT, 0, 0);
    thread_.join();
  }
  std::wstring Number() const { return std::to_wstring(reinterpret_cast<ULONG_PTR>(window_.load())); }
  int Count() const { return count_; }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kMsgInstallationOver) {
      auto* self = reinterpret_cast<Listener*>(GetWindowLongPtrW(window, GWLP_USERDATA));
      if (self != nullptr) ++self->count_;
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
  std::atomic<HWND> window_{nullptr};
  std::atomic<int> count_{0};
  std::thread thread_;
};

// What the test does with the installer window while the run goes on.
enum class Drive {
  kNothing,
  kCloseOnWelcome,           // the close button, then OK in the close question
  kInstall,                  // the install button
  kInstallThenCloseAtTheEnd  // the install button, then the close button of the completion view
};

void ClickAt(HWND window, POINT at) {
  const LPARAM point = MAKELPARAM(at.x, at.y);
  SendMessageW(window, WM_MOUSEMOVE, 0, point);
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
  SendMessageW(window, WM_LBUTTONUP, 0, point);
}

// Runs on its own thread beside the waiting test.
void DriveWindow(const ChildProcess& installer, Drive drive, const std::wstring& record,
                 const std::atomic<bool>& stop) {
  if (drive == Drive::kNothing) return;
  HWND window = installer.WaitForWindow(L"CDlgInstall");
  if (window == nullptr) return;
  // The window is built and initialised within its creation; a moment lets it lay out.
  Sleep(500);
  if (drive == Drive::kCloseOnWelcome) {
    ClickAt(window, kCloseButton);
    return;
  }
  ClickAt(window, kInstallButton);
  if (drive != Drive::kInstallThenCloseAtTheEnd) return;
  // The caption buttons are hidden until completion, so a click there does nothing before.
  while (!stop && IsWindow(window)) {
    if (ReadFileBytes(record).find("BeforeComplete done") != std::string::npos) {
      ClickAt(window, kCloseButton);
    }
    Sleep(300);
  }
}

// How the installer under test is started.
enum class Kind {
  kPacked,          // qlm_exit_test_installer.exe, packed by qlmpack
  kProgram,         // QLMInstaller.exe /debug with the scripts and the skin as files
  kNonInteractive,  // the same with the window-station check answering "not interactive"
};

struct Scenario {
  Kind kind = Kind::kPacked;
  bool silent = false;
  const char* fail = "";  // QLM_EXIT_FAIL
  bool installScript = true;
  bool otherInstaller = false;
  Drive drive = Drive::kNothing;
  // More switches; "{root}" stands for the scenario's folder.
  std::wstring switches;
};

struct Outcome {
  bool finished = false;
  DWORD exitCode = 0;
  std::vector<std::string> record;
  std::vector<std::string> debugLines;
  int errorBoxes = 0;     // script-error boxes, answered with OK
  int deleteBoxes = 0;    // deletion prompts, answered with Abort
  int closeBoxes = 0;     // close questions, answered with OK
  int questionBoxes = 0;  // the script's own question, answered with Yes
  int notified = 0;
  std::string log;    // the file that /LOG named
  std::wstring root;  // the scenario's folder
  bool HasLineWith(const std::string& text) const {
    return std::any_of(debugLines.begin(), debugLines.end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    });
  }
};

// A file that nobody else can open or delete while the object lives.
UniqueHandle LockFile(const std::wstring& path) {
  return UniqueHandle(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Lays out a debug-mode installer: <root>\bin\setup.exe, <root>\resource\lua\*.lua and
// <root>\Res\Skin\Layout\Layout.xml.
std::wstring LayOutProgram(const TempFolder& root, const std::wstring& program, bool installScript) {
  const std::wstring lua = root / L"resource\\lua";
  const std::wstring layout = root / L"Res\\Skin\\Layout";
  SHCreateDirectoryExW(nullptr, (root / L"bin").c_str(), nullptr);
  SHCreateDirectoryExW(nullptr, lua.c_str(), nullptr);
  SHCreateDirectoryExW(nullptr, layout.c_str(), nullptr);
  const std::wstring setup = root / L"bin\\setup.exe";
  CopyFileW((BinFolder() + program).c_str(), setup.c_str(), FALSE);
  CopyFileW((DataFolder() + L"scripts\\config.lua").c_str(), (lua + L"\\Global_var.lua").c_str(),
            FALSE);
  if (installScript) {
    CopyFileW((DataFolder() + L"scripts\\install.lua").c_str(),
              (lua + L"\\InstScript.lua").c_str(), FALSE);
  }
  CopyFileW((DataFolder() + L"skin\\Layout\\Layout.xml").c_str(),
            (layout + L"\\Layout.xml").c_str(), FALSE);
  return setup;
}

Outcome RunScenario(const Scenario& setup) {
  TempFolder root(L"qlmexit");
  const std::wstring target = root / L"Product";
  CreateDirectoryW(target.c_str(), nullptr);
  const std::wstring record = root / L"record.txt";
  const std::wstring locked = root / L"locked.txt";
  UniqueHandle lock = LockFile(locked);
  const std::wstring mutex =
      L"QLMExitTest" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(GetTickCount());
  UniqueHandle otherInstaller(setup.otherInstaller ? CreateMutexW(nullptr, FALSE, mutex.c_str())
                                                   : nullptr);
  SetEnvironmentVariableW(L"QLM_EXIT_RECORD", record.c_str());
  SetEnvironmentVariableW(L"QLM_EXIT_FAIL", Utf8ToWide(setup.fail).c_str());
  SetEnvironmentVariableW(L"QLM_EXIT_SILENT", setup.silent ? L"true" : L"false");
  SetEnvironmentVariableW(L"QLM_EXIT_TARGET", target.c_str());
  SetEnvironmentVariableW(L"QLM_EXIT_MUTEX", mutex.c_str());
  SetEnvironmentVariableW(L"QLM_EXIT_LOCKED", locked.c_str());
  SetEnvironmentVariableW(L"QLM_EXIT_ARCHIVE", (ModuleFolder() + L"exit_code_payload.7z").c_str());

  std::wstring command;
  switch (setup.kind) {
    case Kind::kPacked:
      command = L"\"" + BinFolder() + L"qlm_exit_test_installer.exe\"";
      break;
    case Kind::kProgram:
      command = L"\"" + LayOutProgram(root, L"QLMInstaller.exe", setup.installScript) + L"\" /debug";
      break;
    case Kind::kNonInteractive:
      command = L"\"" + LayOutProgram(root, L"qlm_test_noninteractive_installer.exe",
                                      setup.installScript) + L"\" /debug";
      break;
  }
  Listener listener;
  command += L" /InstallListenWnd " + listener.Number();
  const std::wstring log = root / L"run.log";
  command += L" /LOG=\"" + log + L"\"";
  std::wstring switches = setup.switches;
  ReplaceAll(switches, L"{root}", root.Path());
  if (!switches.empty()) command += L" " + switches;

  Outcome outcome;
  DebugCapture capture(DebugCapture::Scope::kWithChildProcesses);
  // Every box of the run is answered and counted.
  MessageBoxAnswerer errorBoxes(kErrorCaption, IDOK);
  MessageBoxAnswerer deleteBoxes(kDeleteCaption, IDABORT);
  MessageBoxAnswerer closeQuestions(kCloseCaption, IDOK);
  MessageBoxAnswerer questions(kQuestionCaption, IDYES);
  {
    ChildProcess installer(command);
    std::atomic<bool> stop{false};
    std::thread driver(DriveWindow, std::cref(installer), setup.drive, record, std::cref(stop));
    outcome.finished = installer.WaitExit(kRunTimeoutMs, outcome.exitCode);
    stop = true;
    driver.join();
    capture.Settle(installer.Pid());
    outcome.debugLines = capture.Lines(installer.Pid());
  }
  outcome.errorBoxes = errorBoxes.Answered();
  outcome.deleteBoxes = deleteBoxes.Answered();
  outcome.closeBoxes = closeQuestions.Answered();
  outcome.questionBoxes = questions.Answered();
  outcome.notified = listener.Count();
  outcome.log = ReadFileBytes(log);
  outcome.root = root.Path();
  outcome.record = SplitLines(ReadFileBytes(record));
  return outcome;
}

using Record = std::vector<std::string>;
const Record kAllHooks = {"BeforeInit",       "BeforeInit done",     "BeforeInstall",
                          "BeforeInstall done", "OnInstall",          "OnInstall done",
                          "BeforeComplete",   "BeforeComplete done", "AfterComplete",
                          "AfterComplete done"};
// The record up to and including `last`.
Record Until(const std::string& last) {
  auto end = std::find(kAllHooks.begin(), kAllHooks.end(), last);
  return Record(kAllHooks.begin(), end + 1);
}

// One row of the table: how the run goes and what it must end with.
struct ExitCase {
  const char* name;
  bool silent;
  const char* fail;  // QLM_EXIT_FAIL
  Drive drive;
  bool otherInstaller;
  const wchar_t* box;  // the box the run shows, or null
  DWORD code;
  Record record;       // the hooks that ran
  bool notified;       // the listening window got 3014
  const char* debugText;  // part of a debug line that names the failure, or null
};

const char kMistyped[] = "attempt to call global 'Lua_CreateShortcutt'";
const Drive kNone = Drive::kNothing;

const ExitCase kCases[] = {
    {"SilentCompleted", true, "", kNone, false, nullptr, 0, kAllHooks, true, nullptr},
    {"WindowCompletedThenClosed", false, "", Drive::kInstallThenCloseAtTheEnd, false, nullptr,
     0, Until("BeforeComplete done"), true, nullptr},
    {"InstallChunkFailsWhileLoaded", true, "Load", kNone, false, kErrorCaption, 1, {}, false,
     "the install chunk fails while it is loaded"},
    {"ClosedOnTheWelcomeView", false, "", Drive::kCloseOnWelcome, false, nullptr, 2,
     Until("BeforeInit done"), false, nullptr},
    {"ErrorInBeforeInit", true, "BeforeInit", kNone, false, kErrorCaption, 3,
     Until("BeforeInit"), false, kMistyped},
    {"ErrorInBeforeInstall", true, "BeforeInstall", kNone, false, kErrorCaption, 3,
     Until("BeforeInstall"), false, kMistyped},
    {"ErrorInOnInstall", true, "OnInstall", kNone, false, kErrorCaption, 4, Until("OnInstall"),
     false, kMistyped},
    {"ErrorInOnInstallOnTheWorker", false, "OnInstall", Drive::kInstall, false, kErrorCaption, 4,
     Until("OnInstall"), false, kMistyped},
    {"ErrorInTheFileDoneCallback", true, "FileDone", kNone, false, kErrorCaption, 4,
     Until("OnInstall"), false, "file done: "},
    {"ErrorInAfterComplete", true, "AfterComplete", kNone, false, kErrorCaption, 4,
     Until("AfterComplete"), false, kMistyped},
    {"ErrorThatBypassesTheHandler", true, "Collector", kNone, false, kErrorCaption, 4,
     Until("OnInstall"), false, "error in __gc metamethod"},
    {"AbortAtTheDeletionBox", true, "Delete", kNone, false, kDeleteCaption, 5,
     Until("OnInstall"), false, nullptr},
    {"AnotherInstallerRuns", true, "", kNone, true, nullptr, 7, {}, false,
     "CreateAppInstance return true"},
    {"ScriptEndsTheRunItself", true, "Exit", kNone, false, nullptr, 9, Until("OnInstall"), false,
     nullptr},
};

struct ExitParam {
  ExitCase row;
  Kind kind;
};

class ExitCodes : public testing::TestWithParam<ExitParam> {};

// Runs a row and makes the checks of every row: the run ended, with the row's code, after the
// row's hooks.
Outcome RunRow(const Scenario& setup, DWORD code, const Record& record) {
  Outcome outcome = RunScenario(setup);
  EXPECT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.exitCode, code);
  EXPECT_EQ(outcome.record, record);
  return outcome;
}

TEST_P(ExitCodes, EndTheRunWithTheCodeOfTheTable) {
  const ExitCase& c = GetParam().row;
  const Scenario setup{GetParam().kind, c.silent, c.fail, true, c.otherInstaller, c.drive};
  const Outcome outcome = RunRow(setup, c.code, c.record);
  EXPECT_EQ(outcome.notified, c.notified ? 1 : 0);
  EXPECT_EQ(outcome.errorBoxes, c.box == kErrorCaption ? 1 : 0);
  EXPECT_EQ(outcome.deleteBoxes, c.box == kDeleteCaption ? 1 : 0);
  if (c.debugText) {
    EXPECT_TRUE(outcome.HasLineWith(c.debugText)) << testing::PrintToString(outcome.debugLines);
  }
}

std::vector<ExitParam> AllRows() {
  std::vector<ExitParam> params;
  for (Kind kind : {Kind::kPacked, Kind::kProgram}) {
    for (const ExitCase& row : kCases) params.push_back({row, kind});
  }
  return params;
}

INSTANTIATE_TEST_SUITE_P(Table, ExitCodes, testing::ValuesIn(AllRows()),
                         [](const testing::TestParamInfo<ExitParam>& info) {
                           return std::string(info.param.kind == Kind::kPacked ? "Packed_"
                                                                                : "Program_") +
                                  info.param.row.name;
                         });

// QLMInstaller.exe without its install script (a packed installer always carries one).
TEST(ExitCodes, AMissingInstallScriptEndsWithOne) {
  Scenario setup;
  setup.kind = Kind::kProgram;
  setup.silent = true;
  setup.installScript = false;
  const Outcome outcome = RunScenario(setup);
  ASSERT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.exitCode, 1u);
  EXPECT_TRUE(outcome.record.empty());
  EXPECT_TRUE(outcome.HasLineWith("DoResLua failed, INSTSCRIPT.LUA"));
}

// Where no user can see a box, none is shown: its text goes to the debugger output and the
// answer that ends the run is taken.
TEST(ExitCodes, WithoutAnInteractiveStationNoBoxWaits) {
  const struct {
    const char* fail;
    DWORD code;
    const char* debugText;
  } cases[] = {
      {"OnInstall", 4, kMistyped},
      {"Delete", 5, "locked.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fail);
    Scenario setup;
    setup.kind = Kind::kNonInteractive;
    setup.silent = true;
    setup.fail = c.fail;
    const Outcome outcome = RunScenario(setup);
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, c.code);
    EXPECT_EQ(outcome.record, Until("OnInstall"));
    EXPECT_EQ(outcome.errorBoxes + outcome.deleteBoxes, 0);
    EXPECT_TRUE(outcome.HasLineWith(c.debugText)) << testing::PrintToString(outcome.debugLines);
  }
}

// The switches that deployment tools type, and the restart code. The configuration leaves the
// road to the command line here, so a silent run comes from the switch alone. No row meets a
// box: under /SUPPRESSMSGBOXES each box that the run reaches takes its default answer unseen,
// its text in the debugger output and the log. (The rows that click the completion view's
// close button suppress boxes too: a click that arrives while the window tells the listener
// that the installation is over meets the close question.)
struct DeploymentCase {
  const char* name;
  const wchar_t* switches;  // "{root}" stands for the scenario's folder
  const char* fail;         // QLM_EXIT_FAIL
  Drive drive;
  bool otherInstaller;
  DWORD code;
  Record record;
  const char* logText;    // part of the /LOG file ("{root}" as above), or null
  const char* debugText;  // part of a debug line, or null
};

const char kNoBox[] = "no box shown, answered ";

const DeploymentCase kDeploymentCases[] = {
    {"ThePackageManagersSilentSwitches", L"/VERYSILENT /SUPPRESSMSGBOXES /NORESTART", "", kNone,
     false, 0, kAllHooks, "exit code 0", nullptr},
    {"SilentInAnyCase", L"/silent", "", kNone, false, 0, kAllHooks, "exit code 0", nullptr},
    {"DirIsTheFolderOfTheSilentRoad", L"/VERYSILENT \"/DIR={root}\\Chosen Folder\\\"", "", kNone,
     false, 0, kAllHooks, "InstallPath={root}\\Chosen Folder\r", nullptr},
    {"TheWindowProposesTheDir", L"/SUPPRESSMSGBOXES /DIR={root}\\Proposed", "",
     Drive::kInstallThenCloseAtTheEnd, false, 0, Until("BeforeComplete done"),
     "InstallPath={root}\\Proposed\r", nullptr},
    {"ADriveRootAsDirIsRefused", L"/VERYSILENT /SUPPRESSMSGBOXES /DIR=C:\\", "", kNone, false, 1639,
     Until("BeforeInit done"), kNoBox, "the folder C:\\ cannot take the installation"},
    {"ScriptErrorWithoutABox", L"/VERYSILENT /SUPPRESSMSGBOXES", "OnInstall", kNone, false, 4,
     Until("OnInstall"), kMistyped, kMistyped},
    {"DeletionPromptAnswersAbort", L"/VERYSILENT /SUPPRESSMSGBOXES", "Delete", kNone, false, 5,
     Until("OnInstall"), "no box shown, answered 3", "locked.txt"},
    {"MsgBoxAnswersItsDefault", L"/VERYSILENT /SUPPRESSMSGBOXES", "MsgBox", kNone, false, 0,
     kAllHooks, "MsgBox answered 7", nullptr},
    {"CloseQuestionAnswersOk", L"/SUPPRESSMSGBOXES", "", Drive::kCloseOnWelcome, false, 2,
     Until("BeforeInit done"), "no box shown, answered 1", nullptr},
    {"AnotherInstallerRuns", L"/VERYSILENT /SUPPRESSMSGBOXES", "", kNone, true, 7, Record(),
     nullptr, "CreateAppInstance return true"},
    {"FileLeftForTheRestartOnTheSilentRoad", L"/VERYSILENT", "Restart", kNone, false, 3010,
     kAllHooks, "scheduled: true", nullptr},
    {"FileLeftForTheRestartOnTheWindowRoad", L"/SUPPRESSMSGBOXES", "Restart",
     Drive::kInstallThenCloseAtTheEnd, false, 3010, Until("BeforeComplete done"), "exit code 3010",
     nullptr},
};

class DeploymentRuns : public testing::TestWithParam<DeploymentCase> {};

TEST_P(DeploymentRuns, EndWithTheirCodeAndShowNoBox) {
  const DeploymentCase& c = GetParam();
  const Scenario setup{Kind::kPacked, false, c.fail, true, c.otherInstaller, c.drive, c.switches};
  const Outcome outcome = RunRow(setup, c.code, c.record);
  EXPECT_EQ(outcome.errorBoxes + outcome.deleteBoxes + outcome.closeBoxes + outcome.questionBoxes,
            0);
  if (c.logText) {
    std::string text = c.logText;
    const std::string root = WideToUtf8(outcome.root);
    for (size_t at = text.find("{root}"); at != std::string::npos; at = text.find("{root}")) {
      text.replace(at, 6, root);
    }
    EXPECT_NE(outcome.log.find(text), std::string::npos) << text << "\n" << outcome.log;
  }
  if (c.debugText) {
    EXPECT_TRUE(outcome.HasLineWith(c.debugText)) << testing::PrintToString(outcome.debugLines);
  }
}

INSTANTIATE_TEST_SUITE_P(Switches, DeploymentRuns, testing::ValuesIn(kDeploymentCases),
                         [](const testing::TestParamInfo<DeploymentCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
