// Runs real installers under Wine: the start-up decisions, the silent road with its hooks, the
// single-instance rule, the listener notification, the tool processes and the completion
// marker. The test installer takes its configuration from environment variables and records
// each hook it runs.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "appinstance.h"
#include "debugcapture.h"
#include "productidentity.h"
#include "rykbaselog.h"
#include "scopeguard.h"
#include "stringconv.h"
#include "testprocesses.h"
#include "testsupport.h"

namespace {

// Each field reaches the test installer through one of the environment variables that RunInstaller
// sets. SilentHooks expects installPath back verbatim, so the default, with its unexpanded %TEMP%
// and trailing space, checks that the path is passed to the hooks unchanged.
struct InstallerSettings {
  bool enableSilent = false;        // global_enable_ss_install
  bool silentGlobal = false;        // global_ss_install
  bool beforeInitTurnsSilent = false;
  std::wstring mutexName;           // global_install_mutex_guid
  int appId = 0;                    // global_app_id
  std::wstring installPath = L"C:\\qlm test\\%TEMP%\\ ";  // global_install_path
};

struct InstallerRun {
  ProcessResult process;
  std::vector<std::string> hooks;       // the record file, one line per hook
  std::vector<std::string> debugLines;  // the installer's debug-output lines
  // The match is exact, including any trailing "\r\n". A line with a different ending does not
  // count.
  bool HasDebugLine(const std::string& line) const {
    return std::find(debugLines.begin(), debugLines.end(), line) != debugLines.end();
  }
};

std::wstring TestInstaller() { return BinFolder() + L"qlm_test_installer.exe"; }

const wchar_t* Flag(bool value) { return value ? L"true" : L"false"; }

// The listener outlives the cases so that each case sees only its own notifications.
ListenerProcess& Listener() {
  // Created at first use and kept for the whole test program. Each case compares the notification
  // count before and after its own run instead of expecting a fresh count.
  static ListenerProcess listener;
  return listener;
}

std::wstring WindowNumber(HWND window) {
  // The handle in decimal, as the installer's /InstallListenWnd switch takes it.
  return std::to_wstring(reinterpret_cast<ULONG_PTR>(window));
}

InstallerRun RunInstaller(const std::wstring& exe, const std::wstring& arguments,
                          const InstallerSettings& settings) {
  TempFolder folder(L"qlmrun");
  const std::wstring record = folder / L"record.txt";
  // Every variable is written on every run, so no setting from an earlier case carries over to the
  // next.
  SetEnvironmentVariableW(L"QLM_TEST_RECORD", record.c_str());
  SetEnvironmentVariableW(L"QLM_TEST_ENABLE_SS", Flag(settings.enableSilent));
  SetEnvironmentVariableW(L"QLM_TEST_SS", Flag(settings.silentGlobal));
  SetEnvironmentVariableW(L"QLM_TEST_BEFOREINIT_SS", Flag(settings.beforeInitTurnsSilent));
  SetEnvironmentVariableW(L"QLM_TEST_MUTEX_NAME", settings.mutexName.c_str());
  SetEnvironmentVariableW(L"QLM_TEST_APP_ID", std::to_wstring(settings.appId).c_str());
  SetEnvironmentVariableW(L"QLM_TEST_INSTALL_PATH", settings.installPath.c_str());

  InstallerRun run;
  // The capture starts before the installer does and includes its child processes. Its lines are
  // then read for that process's pid only.
  DebugCapture capture(DebugCapture::Scope::kWithChildProcesses);
  // The installer gets at most two minutes. run.process.finished tells whether it ended within
  // that time.
  run.process = RunProcess(L"\"" + exe + L"\" " + arguments, 120000);
  capture.Settle(run.process.pid);
  run.debugLines = capture.Lines(run.process.pid);
  run.hooks = SplitLines(ReadFileBytes(record));
  return run;
}

std::vector<std::string> SilentHooks(const InstallerSettings& settings) {
  const std::string path = WideToUtf8(settings.installPath);
  const std::string initial = settings.silentGlobal ? "true" : "false";
  // On the silent road all five hooks run in this order. BeforeInit sees the configured ss and no
  // install path yet, and every later hook sees ss=true and the path. For example, with
  // silentGlobal false and BeforeInit turning silent on, the first line reads "BeforeInit ss=false
  // InstallPath=nil".
  return {"BeforeInit ss=" + initial + " InstallPath=nil",
          "BeforeInstall ss=true InstallPath=" + path,
          "OnInstall ss=true InstallPath=" + path,
          "BeforeComplete ss=true InstallPath=" + path,
          "AfterComplete ss=true InstallPath=" + path};
}

std::vector<std::string> WindowRoadHooks(const InstallerSettings& settings) {
  // Without a skin the window road ends after BeforeInit, so that is the only hook it records.
  return {std::string("BeforeInit ss=") + (settings.silentGlobal ? "true" : "false") +
          " InstallPath=nil"};
}

void ExpectSilentRun(const InstallerRun& run, const InstallerSettings& settings) {
  ASSERT_TRUE(run.process.finished);
  EXPECT_EQ(run.process.exitCode, 0u);
  EXPECT_EQ(run.hooks, SilentHooks(settings));
  EXPECT_TRUE(run.HasDebugLine("vd global_ss_install==true ~!\r\n"));
  // This line has no "\r\n", unlike the one before it, and must match exactly so.
  EXPECT_TRUE(run.HasDebugLine("vd start ss install!"));
}

// Holds a single-instance object the way a running installer does.
UniqueHandle HoldInstance(const std::wstring& objectName) {
  // The mutex is created without initial ownership. The name alone is what the installer checks,
  // and it exists as long as this handle is held.
  return UniqueHandle(CreateMutexW(nullptr, FALSE, objectName.c_str()));
}

std::wstring DefaultObjectName(int applicationNumber) {
  // The number is appended unless it is 0. Application 130 gives the default name followed by
  // "130", while 0 gives the bare default name.
  std::wstring name = kDefaultInstanceName;
  if (applicationNumber != 0) name += std::to_wstring(applicationNumber);
  return name;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The mode decision, every row of it, observed through the hooks that ran.

struct ModeCase {
  const char* name;
  const wchar_t* arguments;
  bool enableSilent;
  bool silentGlobal;
  bool beforeInitTurnsSilent;
  bool silent;
};

class ModeDecision : public testing::TestWithParam<ModeCase> {};

TEST_P(ModeDecision, TakesTheRoadOfTheTable) {
  const ModeCase& c = GetParam();
  InstallerSettings settings;
  settings.enableSilent = c.enableSilent;
  settings.silentGlobal = c.silentGlobal;
  settings.beforeInitTurnsSilent = c.beforeInitTurnsSilent;
  const int notifiedBefore = Listener().Count();
  // A negative count stops the case before any installer runs.
  ASSERT_GE(notifiedBefore, 0);
  const InstallerRun run = RunInstaller(
      TestInstaller(),
      std::wstring(c.arguments) + L" /InstallListenWnd " + WindowNumber(Listener().Window()),
      settings);
  // The silent road notifies the listener exactly once, and the window road not at all.
  EXPECT_EQ(Listener().Count() - notifiedBefore, c.silent ? 1 : 0);
  if (c.silent) {
    ExpectSilentRun(run, settings);
  } else {
    ASSERT_TRUE(run.process.finished);
    // Exit code 1 on the window road comes from the missing skin, as the streamed message says.
    EXPECT_EQ(run.process.exitCode, 1u) << "the test installer carries no skin";
    EXPECT_EQ(run.hooks, WindowRoadHooks(settings));
    EXPECT_FALSE(run.HasDebugLine("vd start ss install!"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ModeDecision,
    testing::Values(
        ModeCase{"SwitchTrueOverridesConfig", L"/InstallSlience true", false, false, false, true},
        ModeCase{"ConfigAllowsAndAsks", L"", true, true, false, true},
        ModeCase{"ConfigAllowsButDoesNotAsk", L"", true, false, false, false},
        ModeCase{"ConfigAsksButDoesNotAllow", L"", false, true, false, false},
        ModeCase{"SwitchUpperCaseDoesNotHold", L"/InstallSlience TRUE", false, false, false, false},
        ModeCase{"SwitchOneDoesNotHold", L"/InstallSlience 1", false, false, false, false},
        ModeCase{"SwitchUpperCaseLeavesItToConfig", L"/InstallSlience TRUE", true, true, false,
                 true},
        ModeCase{"BeforeInitTurnsSilentOn", L"", true, false, true, true},
        ModeCase{"BeforeInitCannotWithoutPermission", L"", false, false, true, false}),
    [](const testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------
// The single-instance rule against an object held the way a running installer holds it.

struct InstanceCase {
  const char* name;
  std::wstring heldObject;
  std::wstring mutexName;  // global_install_mutex_guid
  int appId;               // global_app_id
  const wchar_t* arguments;
  bool excluded;
  bool silent;  // when not excluded: the silent road (otherwise the window road)
};

class SingleInstance : public testing::TestWithParam<InstanceCase> {};

TEST_P(SingleInstance, ExcludesOnlyTheSameObject) {
  const InstanceCase& c = GetParam();
  UniqueHandle held = HoldInstance(c.heldObject);
  ASSERT_TRUE(held);
  InstallerSettings settings;
  settings.mutexName = c.mutexName;
  settings.appId = c.appId;
  settings.enableSilent = true;
  settings.silentGlobal = c.silent;
  const int notifiedBefore = Listener().Count();
  const InstallerRun run = RunInstaller(
      TestInstaller(),
      std::wstring(c.arguments) + L" /InstallListenWnd " + WindowNumber(Listener().Window()),
      settings);
  ASSERT_TRUE(run.process.finished);
  // A window road ends at once: the test installer carries no skin.
  EXPECT_EQ(run.process.exitCode, c.excluded ? 7u : c.silent ? 0u : 1u);
  // The installer uses the configured object name when one is given, and otherwise the default
  // name with the application number.
  const std::wstring objectName =
      c.mutexName.empty() ? DefaultObjectName(c.appId) : c.mutexName;
  // The expected line has two spaces after "vd" and a trailing space; HasDebugLine compares
  // exactly.
  EXPECT_TRUE(run.HasDebugLine("vd  szObjectName = " + WideToUtf8(objectName) + " "));
  EXPECT_EQ(run.HasDebugLine("vd CreateAppInstance return true"), c.excluded);
  if (c.excluded) {
    // An excluded installer stops before any hook runs.
    EXPECT_TRUE(run.hooks.empty());
  } else if (c.silent) {
    EXPECT_EQ(run.hooks, SilentHooks(settings));
  } else {
    EXPECT_EQ(run.hooks, WindowRoadHooks(settings));
  }
  EXPECT_EQ(Listener().Count() - notifiedBefore, !c.excluded && c.silent ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SingleInstance,
    testing::Values(
        InstanceCase{"SameDefaultNameAndNumber", DefaultObjectName(130), L"", 130, L"", true,
                     true},
        InstanceCase{"DefaultNameWithNumberZero", DefaultObjectName(0), L"", 0, L"", true, true},
        InstanceCase{"SilentSwitchInstallsAnyway", DefaultObjectName(131), L"", 131,
                     L"/InstallSlience true", false, true},
        InstanceCase{"AnySwitchValuePassesThenConfigDecides", DefaultObjectName(132), L"", 132,
                     L"/InstallSlience false", false, false},
        InstanceCase{"DifferentNumbersDoNotExclude", DefaultObjectName(133), L"", 134, L"", false,
                     true},
        InstanceCase{"ConfiguredNameIgnoresTheNumber", L"Global\\QlmTestInstaller",
                     L"Global\\QlmTestInstaller", 7, L"", true, true}),
    [](const testing::TestParamInfo<InstanceCase>& info) { return info.param.name; });

TEST(CreateAppInstance, FirstCallerKeepsTheObjectAndLaterOnesGetAHandle) {
  const std::wstring name = L"Global\\QlmTestInProcess";
  // The first caller gets nullptr back. The second call, with the same name and number, gets a
  // non-null handle, which shows that the object already exists.
  EXPECT_EQ(CreateAppInstance(name.c_str(), 5), nullptr);
  UniqueHandle second(CreateAppInstance(name.c_str(), 5));
  EXPECT_TRUE(second);
  // The object name carries the number: another number is another object.
  EXPECT_EQ(CreateAppInstance(name.c_str(), 6), nullptr);
  // Opening the plain name followed by "5" succeeds, so the object is named after the name and the
  // number joined.
  UniqueHandle plain(OpenMutexW(SYNCHRONIZE, FALSE, (name + L"5").c_str()));
  EXPECT_TRUE(plain);
}

// ---------------------------------------------------------------------------------------
// The listen window: only a handle read from leading digits is notified.

struct ListenCase {
  const char* name;
  bool withHandle;       // the listener's handle begins the value
  const wchar_t* value;  // text after the handle, or the whole value
  int notified;
};

class ListenWindow : public testing::TestWithParam<ListenCase> {};

TEST_P(ListenWindow, ReceivesOneNotificationAtTheEnd) {
  const ListenCase& c = GetParam();
  // With the listener's handle 1234, "HandleFollowedByText" passes "1234xyz", and only the leading
  // digits are read. "0" and "abc" give no window to notify.
  const std::wstring value =
      (c.withHandle ? WindowNumber(Listener().Window()) : std::wstring()) + c.value;
  const int before = Listener().Count();
  ASSERT_GE(before, 0);
  // Default settings leave silent installs disabled in the configuration, so the silent road here
  // comes from the lowercase switch alone.
  const InstallerRun run =
      RunInstaller(TestInstaller(), L"/InstallSlience true /InstallListenWnd " + value, {});
  ExpectSilentRun(run, {});
  EXPECT_EQ(Listener().Count() - before, c.notified);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ListenWindow,
    testing::Values(ListenCase{"Handle", true, L"", 1},
                    ListenCase{"HandleFollowedByText", true, L"xyz", 1},
                    ListenCase{"Zero", false, L"0", 0},
                    ListenCase{"NoDigits", false, L"abc", 0}),
    [](const testing::TestParamInfo<ListenCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------
// A whole silent run: the product's tool processes (by path) ended before QLMSE_OnInstall,
// every hook on one thread.

namespace {

// The thread column of the log records that contain `needle`, in file order.
std::vector<std::string> LogThreadsOf(const std::string& log, const std::string& needle) {
  std::vector<std::string> threads;
  for (const std::string& line : SplitLines(log)) {
    if (line.find(needle) == std::string::npos) continue;
    // "[date time] [info] [thread] text"
    const size_t open = line.find("] [", line.find("] [") + 1);
    const size_t close = line.find(']', open + 3);
    if (open == std::string::npos || close == std::string::npos) continue;
    threads.push_back(line.substr(open + 3, close - open - 3));
  }
  return threads;
}

std::wstring TodayLogPath() {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  // Today's log file lies in the temp folder, under the name that CRykBaseLog builds for
  // "RykInstall", converted from ANSI.
  return std::wstring(temp) + AnsiToWide(CRykBaseLog::TodayFileName("RykInstall").c_str());
}

}  // namespace

TEST(SilentInstall, EndsToolProcessesFirstAndRunsEveryHookOnTheMainThread) {
  TempFolder install(L"qlmtools");
  const std::wstring tools = install / L"Tools";
  ASSERT_TRUE(CreateDirectoryW(tools.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW((tools + L"\\sub").c_str(), nullptr));
  const std::wstring program = BinFolder() + L"qlm_test_windowprogram.exe";
  // Two copies of run.exe and one keep.EXE in Tools\sub, and top.exe directly in Tools. Only the
  // run.exe instances are expected to end.
  for (const wchar_t* copy : {L"\\sub\\run.exe", L"\\sub\\keep.EXE", L"\\top.exe"}) {
    ASSERT_TRUE(CopyFileW(program.c_str(), (tools + copy).c_str(), FALSE));
  }
  ChildProcess run1(L"\"" + tools + L"\\sub\\run.exe\"");
  ChildProcess run2(L"\"" + tools + L"\\sub\\run.exe\"");
  ChildProcess keep(L"\"" + tools + L"\\sub\\keep.EXE\"");
  ChildProcess top(L"\"" + tools + L"\\top.exe\"");
  // A program that only shares a tool program's name lives elsewhere and is none of ours.
  TempFolder elsewhere(L"qlmstranger");
  ASSERT_TRUE(CopyFileW(program.c_str(), (elsewhere / L"RUN.exe").c_str(), FALSE));
  ChildProcess stranger(L"\"" + (elsewhere / L"RUN.exe") + L"\"");
  for (const ChildProcess* child : {&run1, &run2, &keep, &top, &stranger}) {
    ASSERT_TRUE(child->WaitForWindow(L"QlmTestWindow"));
  }

  // The tick count marks this run's hook records, so that records from other runs in the shared
  // daily log are not counted.
  const std::string token = std::to_string(GetTickCount());
  SetEnvironmentVariableW(L"QLM_TEST_TOKEN", Utf8ToWide(token.c_str()).c_str());
  InstallerSettings settings;
  settings.installPath = install.Path();
  // Only the records that this run appends to today's log count.
  const size_t logStart = ReadFileBytes(TodayLogPath()).size();
  const InstallerRun run = RunInstaller(TestInstaller(), L"/InstallSlience true", settings);
  ExpectSilentRun(run, settings);

  for (const ChildProcess* child : {&run1, &run2}) {
    DWORD exitCode = 0;
    EXPECT_TRUE(child->WaitExit(60000, exitCode));
    // Both run.exe instances must have ended with 10000, the code they are ended with.
    EXPECT_EQ(exitCode, 10000u);
  }
  DWORD ignored = 0;
  // A wait of 0 that fails means the process is still running.
  EXPECT_FALSE(keep.WaitExit(0, ignored)) << "run.EXE-style extensions are not tool programs";
  EXPECT_FALSE(top.WaitExit(0, ignored)) << "programs directly in Tools are not tool programs";
  EXPECT_FALSE(stranger.WaitExit(0, ignored)) << "a name match from another folder is no tool";

  // The log's thread column: every hook and the tool-process search ran on one thread.
  const std::string log = ReadFileBytes(TodayLogPath()).substr(logStart);
  // Five hook records and exactly one record of the tool search must appear, all with the same
  // thread value.
  const std::vector<std::string> hooks = LogThreadsOf(log, "hook " + token + " ");
  const std::vector<std::string> search =
      LogThreadsOf(log, "strAppPath:" + WideToUtf8(tools) + "\\");
  ASSERT_EQ(hooks.size(), 5u);
  ASSERT_EQ(search.size(), 1u);
  for (const std::string& thread : hooks) EXPECT_EQ(thread, search[0]);
}

// ---------------------------------------------------------------------------------------
// The completion marker for the companion application.

struct MarkerCase {
  const char* name;
  const wchar_t* fileName;
  bool written;
};

class CompletionMarker : public testing::TestWithParam<MarkerCase> {};

TEST_P(CompletionMarker, IsWrittenOnlyForTheLowerCaseTag) {
  const MarkerCase& c = GetParam();
  wchar_t localAppData[MAX_PATH] = {};
  ASSERT_HRESULT_SUCCEEDED(
      SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, localAppData));
  const std::wstring markerFolder = std::wstring(localAppData) + L"\\RykDesktop";
  const std::wstring marker = markerFolder + L"\\Config.ini";
  // The marker folder is removed before the run and again after it. A leftover file then cannot
  // make the unwritten case look written, and the case leaves nothing behind.
  RemoveTree(markerFolder);

  TempFolder folder(L"qlmmarker");
  const std::wstring installer = folder / c.fileName;
  ASSERT_TRUE(CopyFileW(TestInstaller().c_str(), installer.c_str(), FALSE));
  // The tag is part of the installer's file name, so the test installer is copied under that name
  // before it runs.
  const InstallerRun run = RunInstaller(installer, L"/InstallSlience true", {});
  ExpectSilentRun(run, {});

  EXPECT_EQ(FileExists(marker), c.written);
  if (c.written) {
    wchar_t value[16] = {};
    // The value is read into a 16-character buffer. When the key is missing it is empty and does
    // not equal "5".
    GetPrivateProfileStringW(L"RykDesktop", L"GuideNewbieIndex", L"", value, 16, marker.c_str());
    EXPECT_STREQ(value, L"5");
  }
  RemoveTree(markerFolder);
}

INSTANTIATE_TEST_SUITE_P(Names, CompletionMarker,
                         testing::Values(MarkerCase{"LowerCaseTag", L"setup@ung.exe", true},
                                         MarkerCase{"UpperCaseTag", L"setup@UNG.exe", false}),
                         [](const testing::TestParamInfo<MarkerCase>& info) {
                           return info.param.name;
                         });

// ---------------------------------------------------------------------------------------
// Start-up failures end the run with their debug line before any hook.

struct StartFailureCase {
  const char* name;
  bool debugMode;
  const char* configScript;   // written as Global_var.lua when not null
  const char* installScript;  // written as InstScript.lua when not null
  // Every debug line of the run; an entry ending in '*' matches any line with that beginning.
  std::vector<std::string> lines;
};

bool LineMatches(const std::string& line, const std::string& pattern) {
  // A pattern ending in '*' matches any line that begins with the rest of the pattern: "vd line:*"
  // matches "vd line:42\r\n". Any other pattern must equal the line. A line shorter than the
  // prefix compares unequal.
  if (!pattern.empty() && pattern.back() == '*') {
    return line.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
  }
  return line == pattern;
}

class StartFailure : public testing::TestWithParam<StartFailureCase> {};

TEST_P(StartFailure, EndsWithItsDebugLineAndExitCodeOne) {
  const StartFailureCase& c = GetParam();
  TempFolder root(L"qlmstart");
  ASSERT_TRUE(CreateDirectoryW((root / L"bin").c_str(), nullptr));
  const std::wstring installer = root / L"bin\\setup.exe";
  // This case runs the real installer, not the test installer. It is copied into root\bin, and its
  // scripts go to root\resource\lua beside that folder.
  ASSERT_TRUE(CopyFileW((BinFolder() + L"QLMInstaller.exe").c_str(), installer.c_str(), FALSE));
  const std::wstring scripts = root / L"resource\\lua";
  SHCreateDirectoryExW(nullptr, scripts.c_str(), nullptr);
  if (c.configScript) WriteFileBytes(scripts + L"\\Global_var.lua", c.configScript);
  if (c.installScript) WriteFileBytes(scripts + L"\\InstScript.lua", c.installScript);

  const InstallerRun run = RunInstaller(installer, c.debugMode ? L"/debug" : L"", {});
  ASSERT_TRUE(run.process.finished);
  EXPECT_EQ(run.process.exitCode, 1u);
  // The number of debug lines must match too, so an extra line after the expected failure also
  // fails the case.
  ASSERT_EQ(run.debugLines.size(), c.lines.size()) << testing::PrintToString(run.debugLines);
  for (size_t i = 0; i < c.lines.size(); ++i) {
    EXPECT_TRUE(LineMatches(run.debugLines[i], c.lines[i]))
        << run.debugLines[i] << " vs " << c.lines[i];
  }
  // With kTracingConfig an empty record also shows that its QLMSE_BeforeInit never ran.
  EXPECT_TRUE(run.hooks.empty());
}

namespace {
// A configuration script whose QLMSE_BeforeInit would leave a trace if it ran.
const char kTracingConfig[] =
    "function QLMSE_BeforeInit()\n"
    "  local f = assert(io.open(os.getenv('QLM_TEST_RECORD'), 'a')) f:write('BeforeInit\\n') f:close()\n"
    "end\n";
}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Cases, StartFailure,
    testing::Values(
        StartFailureCase{"MissingConfigResource", false, nullptr, nullptr,
                         {"vd LoadResource failed. Type : LUA ID : GLOBAL_VAR.LUAC\r\n",
                          "vd file:qlmscriptengine\r\n", "vd line:*", "vd err:*",
                          "vd DoResLua failed, GLOBAL_VAR.LUAC"}},
        StartFailureCase{"MissingConfigFile", true, nullptr, nullptr,
                         {"vd cannot open *", "vd luaL_loadbuffer failed!\r\n",
                          "vd DoLua failed, GLOBAL_VAR.LUA"}},
        StartFailureCase{"MissingInstallFile", true, kTracingConfig, nullptr,
                         {"vd cannot open *", "vd luaL_loadbuffer failed!\r\n",
                          "vd DoResLua failed, INSTSCRIPT.LUA"}},
        StartFailureCase{"BrokenInstallFile", true, kTracingConfig, "function (",
                         {"vd *", "vd luaL_loadbuffer failed!\r\n",
                          "vd DoResLua failed, INSTSCRIPT.LUA"}}),
    [](const testing::TestParamInfo<StartFailureCase>& info) { return info.param.name; });

TEST(DebugMode, RunsTheScriptFilesBesideTheExecutable) {
  TempFolder root(L"qlmdebug");
  ASSERT_TRUE(CreateDirectoryW((root / L"bin").c_str(), nullptr));
  const std::wstring installer = root / L"bin\\setup.exe";
  ASSERT_TRUE(CopyFileW((BinFolder() + L"QLMInstaller.exe").c_str(), installer.c_str(), FALSE));
  const std::wstring scripts = root / L"resource\\lua";
  SHCreateDirectoryExW(nullptr, scripts.c_str(), nullptr);
  WriteFileBytes(scripts + L"\\Global_var.lua",
                 "global_enable_ss_install = true global_ss_install = true\n"
                 "global_install_path = 'D:\\\\Product'\n");
  WriteFileBytes(scripts + L"\\InstScript.lua",
                 "local function note(name)\n"
                 "  local f = assert(io.open(os.getenv('QLM_TEST_RECORD'), 'a'))\n"
                 "  f:write(name, ' ', tostring(InstallPath), '\\n') f:close()\n"
                 "end\n"
                 "function QLMSE_BeforeInit() note('BeforeInit') end\n"
                 "function QLMSE_AfterComplete() note('AfterComplete') end\n");
  // Because the script files allow and ask for silent installs, the run takes the silent road.
  // Only the two hooks they define leave records, with BeforeInit still seeing no install path.
  const InstallerRun run = RunInstaller(installer, L"/debug 0", {});
  ASSERT_TRUE(run.process.finished);
  EXPECT_EQ(run.process.exitCode, 0u);
  EXPECT_EQ(run.hooks, (std::vector<std::string>{"BeforeInit nil", "AfterComplete D:\\Product"}));
}

// A packed installer downloaded beside folders that anybody could have made: /debug does not
// make it run their scripts or take their skin.
TEST(DebugMode, APackedInstallerRunsOnlyItsOwnScriptsAndSkin) {
  TempFolder root(L"qlmplanted");
  ASSERT_TRUE(CreateDirectoryW((root / L"bin").c_str(), nullptr));
  const std::wstring installer = root / L"bin\\setup.exe";
  ASSERT_TRUE(CopyFileW(TestInstaller().c_str(), installer.c_str(), FALSE));
  const std::wstring scripts = root / L"resource\\lua";
  SHCreateDirectoryExW(nullptr, scripts.c_str(), nullptr);
  // If either planted script ran, it would write "planted" to the record. The exact match with
  // SilentHooks below rules that out.
  const char kPlanted[] =
      "local f = assert(io.open(os.getenv('QLM_TEST_RECORD'), 'a')) f:write('planted\\n') f:close()\n"
      "global_enable_ss_install = true global_ss_install = true\n"
      "function QLMSE_BeforeInit() end\n";
  WriteFileBytes(scripts + L"\\Global_var.lua", kPlanted);
  WriteFileBytes(scripts + L"\\InstScript.lua", kPlanted);
  const std::wstring skin = root / L"Res\\Skin\\Layout";
  SHCreateDirectoryExW(nullptr, skin.c_str(), nullptr);
  WriteFileBytes(skin + L"\\Layout.xml", "<Window size=\"200,100\"><VerticalLayout/></Window>");

  InstallerSettings settings;
  settings.installPath = root / L"Product";
  const InstallerRun silent = RunInstaller(installer, L"/debug /InstallSlience true", settings);
  ASSERT_TRUE(silent.process.finished);
  EXPECT_EQ(silent.process.exitCode, 0u);
  EXPECT_EQ(silent.hooks, SilentHooks(settings));
  // The installer must report that it ignored /debug because it carries its own scripts.
  EXPECT_TRUE(silent.HasDebugLine("vd debug ignored: the installer carries its own scripts"));

  // The window road wants the skin: this installer carries none, and the planted one is not
  // taken instead, so the run ends before its window.
  const InstallerRun window = RunInstaller(installer, L"/debug", settings);
  ASSERT_TRUE(window.process.finished);
  EXPECT_EQ(window.process.exitCode, 1u);
  // The run ends after BeforeInit with exit code 1 instead of opening a window with the planted
  // layout.
  EXPECT_EQ(window.hooks, (std::vector<std::string>{"BeforeInit ss=false InstallPath=nil"}));
}
