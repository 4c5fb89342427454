// The process and service functions as scripts call them, against real processes, a real
// service and a real registration library under Wine.
#include <gtest/gtest.h>
#include <ole2.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "debugcapture.h"
#include "qlmprocesstoolhelp.h"
#include "qlmscriptengine.h"
#include "scopeguard.h"
#include "stringconv.h"
#include "testprocesses.h"
#include "testsupport.h"

namespace {

// Every script in this file runs in the engine that Instance() returns. A global such as `r` is
// therefore read back from the same engine the chunk ran in.
QLMScriptEngine& Engine() { return QLMScriptEngine::Instance(); }

// Runs `chunk`; it leaves its findings in the global `r` as text.
std::string RunScript(const std::string& chunk) {
  // A chunk that fails to run is reported with its own text. The function still returns whatever
  // `r` then holds, so the caller's comparison fails as well.
  EXPECT_TRUE(Engine().DoBuffer(chunk.data(), chunk.size(), "test")) << chunk;
  return WideToUtf8(Engine().GetGlobalString("r"));
}

// Builds a single-quoted Lua string literal from the UTF-8 form of the text, putting a backslash
// before each backslash and quote. For example, C:\a'b becomes 'C:\\a\'b'.
std::string Quoted(const std::wstring& text) {
  std::string quoted = "'";
  for (char c : WideToUtf8(text)) {
    if (c == '\\' || c == '\'') quoted += '\\';
    quoted += c;
  }
  return quoted + "'";
}

std::wstring WindowProgram() { return BinFolder() + L"qlm_test_windowprogram.exe"; }

// A copy of the window program under its own name, so that name lookups see only the copies
// a test starts.
class NamedProgram {
 public:
  // folder_ is declared before path_, so the temporary folder exists before path_ is built from
  // it. Passing FALSE lets the copy overwrite a file of the same name.
  explicit NamedProgram(const std::wstring& fileName) : path_(folder_ / fileName) {
    CopyFileW(WindowProgram().c_str(), path_.c_str(), FALSE);
  }
  // The path is quoted so that a folder name with spaces stays one argument. The arguments follow
  // after a single space.
  std::wstring CommandLine(const std::wstring& arguments) const {
    return L"\"" + path_ + L"\" " + arguments;
  }
  const std::wstring& Path() const { return path_; }

 private:
  // The copy lives inside this folder, so it goes away with the NamedProgram object.
  TempFolder folder_{L"qlmprog"};
  std::wstring path_;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Lua_TaskKill: polite close first, termination with exit code 0 second.

struct TaskKillCase {
  // Becomes the suffix of the test's name through the naming lambda, so it must be a valid
  // test-name identifier.
  const char* name;
  const wchar_t* mode;   // window program mode
  const char* process;   // how the script names the process: "pid", "pidtext" or "name"
  DWORD exitCode;        // 7: closed on WM_CLOSE; 0: terminated
};

class TaskKill : public testing::TestWithParam<TaskKillCase> {};

// Starts a fresh copy in the row's mode and waits for its window, so that the process exists under
// its name before the script looks for it.
TEST_P(TaskKill, EndsTheProcess) {
  const TaskKillCase& c = GetParam();
  NamedProgram program(L"qlm_taskkill_target.exe");
  ChildProcess child(program.CommandLine(std::wstring(c.mode) + L" QlmTaskKillWindow"));
  ASSERT_TRUE(child.WaitForWindow(L"QlmTaskKillWindow"));
  // The script names the process in one of three ways: by the executable name as a string (the
  // default), by the pid as a number, or by the pid as a quoted string.
  std::string argument = "'qlm_taskkill_target.exe'";
  if (std::string(c.process) == "pid") argument = std::to_string(child.Pid());
  if (std::string(c.process) == "pidtext") argument = "'" + std::to_string(child.Pid()) + "'";
  EXPECT_EQ(RunScript("r = tostring(Lua_TaskKill(" + argument + ", nil))"), "true");
  DWORD exitCode = 99;
  // The timeout is 0, so the process must already have exited by the time Lua_TaskKill returned.
  ASSERT_TRUE(child.WaitExit(0, exitCode));
  // Exit code 7 shows that the window closed on request. Exit code 0 shows that the process was
  // terminated after ignoring the request.
  EXPECT_EQ(exitCode, c.exitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, TaskKill,
    testing::Values(TaskKillCase{"ClosesOnRequest", L"close", "pid", 7},
                    TaskKillCase{"IgnoresRequest", L"ignore", "pidtext", 0},
                    TaskKillCase{"ByExecutableNameIgnoringCase", L"close", "name", 7}),
    [](const testing::TestParamInfo<TaskKillCase>& info) { return info.param.name; });

TEST(TaskKillWindowStep, PostsTheMessageToTheWindowOfTheClass) {
  // A nil message stands for SC_CLOSE; otherwise the message and its parameters are given.
  for (const char* message : {"nil", "0x10, 0, 0"}) {
    // A new child is started for each message form because the previous one closed its window.
    ChildProcess child(L"\"" + WindowProgram() + L"\" close QlmTaskKillByClass");
    ASSERT_TRUE(child.WaitForWindow(L"QlmTaskKillByClass"));
    // No process of that name: the result is true, and the window step alone closes it.
    EXPECT_EQ(RunScript(std::string("r = tostring(Lua_TaskKill('qlm_no_such_program.exe', "
                                    "'QlmTaskKillByClass', ") + message + "))"),
              "true");
    DWORD exitCode = 99;
    // Unlike the wait of 0 above, this waits up to a minute. A posted message is handled by the
    // window only after the call has returned.
    ASSERT_TRUE(child.WaitExit(60000, exitCode)) << message;
    EXPECT_EQ(exitCode, 7u);
  }
}

TEST(TaskKillWindowStep, NothingReachesTheOwnQueueWhenNoWindowHasTheClass) {
  MSG message;
  // Empties this thread's message queue first. Any message found after the call must then have
  // come from it.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
  // Pid 0 and a class that no window has: the call must still report true and post nothing, not
  // even to the calling thread.
  EXPECT_EQ(RunScript("r = tostring(Lua_TaskKill(0, 'QlmNoSuchWindowClass', 0x12, 0, 0))"), "true");
  // On failure the streamed value shows which message arrived.
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) << message.message;
}

TEST(TaskKillTargets, NothingToEndIsSuccess) {
  // Each form of "nothing to end" counts as success: pid 0, an unknown name with Lua_TaskKill, and
  // an unknown name with Lua_KillAllTaskByName. The three results are joined with commas.
  EXPECT_EQ(RunScript("r = tostring(Lua_TaskKill(0)) .. ',' .. tostring(Lua_TaskKill('qlm_none.exe')) "
                ".. ',' .. tostring(Lua_KillAllTaskByName('qlm_none.exe'))"),
            "true,true,true");
}

// ---------------------------------------------------------------------------------------
// Lua_GetProcessId, Lua_KillAllTaskByName and Lua_GetImagePathByPid.

TEST(ProcessLookup, FindsEveryInstanceAndEndsThemOneByOne) {
  // Two instances of the same copy with different window titles, so each can be waited for
  // separately while both share one executable name.
  NamedProgram program(L"qlm_lookup_target.exe");
  ChildProcess first(program.CommandLine(L"close QlmLookupA"));
  ChildProcess second(program.CommandLine(L"close QlmLookupB"));
  ASSERT_TRUE(first.WaitForWindow(L"QlmLookupA"));
  ASSERT_TRUE(second.WaitForWindow(L"QlmLookupB"));

  // The upper-case name must still find both lowercase-named processes. All returned pids are
  // collected into a table and joined with commas.
  const std::string ids = RunScript("r = table.concat({Lua_GetProcessId('QLM_LOOKUP_TARGET.EXE')}, ',')");
  const std::set<std::string> expected = {std::to_string(first.Pid()),
                                          std::to_string(second.Pid())};
  std::set<std::string> found;
  // Splits the text at commas. The loop runs while start <= size, so a trailing piece is kept.
  // With "12,34", start 0 takes "12", start 3 takes "34" (comma clamped to 5), and start 6 ends
  // the loop. An empty string yields one empty entry, which fails the set comparison.
  for (size_t start = 0; start <= ids.size();) {
    const size_t comma = std::min(ids.find(',', start), ids.size());
    found.insert(ids.substr(start, comma - start));
    start = comma + 1;
  }
  EXPECT_EQ(found, expected) << ids;

  // Each call ends the first process found; the script loops until the name is gone.
  EXPECT_EQ(RunScript("r = tostring(Lua_KillAllTaskByName('qlm_lookup_target.exe')) .. ',' .. "
                "select('#', Lua_GetProcessId('qlm_lookup_target.exe'))"),
            "true,1");
  // Once no process has the name, the lookup returns the single value -1.
  EXPECT_EQ(RunScript("r = tostring(Lua_KillAllTaskByName('qlm_lookup_target.exe')) .. ',' .. "
                "table.concat({Lua_GetProcessId('qlm_lookup_target.exe')}, ',')"),
            "true,-1");
}

TEST(ProcessLookup, ImagePathHasADriveLetter) {
  NamedProgram program(L"qlm_image_target.exe");
  ChildProcess child(program.CommandLine(L"close QlmImagePath"));
  ASSERT_TRUE(child.WaitForWindow(L"QlmImagePath"));
  // The reported image path is compared case-insensitively with the copy's own path.
  const std::string path = RunScript("r = Lua_GetImagePathByPid(" + std::to_string(child.Pid()) + ")");
  EXPECT_EQ(_wcsicmp(Utf8ToWide(path.c_str()).c_str(), program.Path().c_str()), 0)
      << path << " vs " << WideToUtf8(program.Path());
  // Pid 0 has no image path, and the function then returns no values at all: the count is 0, not a
  // nil.
  EXPECT_EQ(RunScript("r = tostring(select('#', Lua_GetImagePathByPid(0)))"), "0");
}

// Wine reports the long image path even for a program started through its short (8.3) path,
// as Windows does not: the matching is given the short paths themselves.
TEST(ProcessLookup, ProgramsAreMatchedInTheirLongForm) {
  TempFolder root(L"qlmlong");
  const std::wstring folder = root / L"Program Folder";
  const std::wstring program = folder + L"\\App Runner.exe";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  // The sibling folder's name starts with the tested folder's name, so matching by a plain prefix
  // would accept it. Both sibling cases must come out false.
  ASSERT_TRUE(CreateDirectoryW((root / L"Program Folder Two").c_str(), nullptr));
  const std::wstring sibling = root / L"Program Folder Two\\App Runner.exe";
  ASSERT_TRUE(CopyFileW(WindowProgram().c_str(), program.c_str(), FALSE));
  ASSERT_TRUE(CopyFileW(WindowProgram().c_str(), sibling.c_str(), FALSE));
  // The buffer is zeroed, so when GetShortPathNameW fails the lambda returns an empty string.
  const auto shortForm = [](const std::wstring& path) {
    wchar_t buffer[MAX_PATH] = {};
    GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
    return std::wstring(buffer);
  };
  // Checks that the short form really differs from the long one. Otherwise the short-path cases
  // would only repeat the long-path ones.
  ASSERT_EQ(shortForm(program).find(L"App Runner"), std::wstring::npos);
  // The name list is compared without regard to case: "app runner.EXE" must match App Runner.exe.
  const std::vector<std::wstring> names = {L"other.exe", L"app runner.EXE"};
  const struct {
    std::wstring image, folder;
    bool matches;
  } cases[] = {
      {program, folder, true},
      {shortForm(program), folder, true},
      {program, shortForm(folder), true},
      {shortForm(program), shortForm(folder) + L"\\", true},
      {folder + L"\\.\\App Runner.exe", folder, true},
      {sibling, folder, false},
      {shortForm(sibling), folder, false},
      {L"", folder, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsNamedProgramInFolder(c.image, c.folder, names), c.matches)
        << WideToUtf8(c.image) << " in " << WideToUtf8(c.folder);
  }
  // The right program in the right folder still fails when its name is not in the list.
  EXPECT_FALSE(IsNamedProgramInFolder(shortForm(program), folder, {L"other.exe"}));
}

// A volume without a drive letter has only its device path: it is never turned into a path
// on the current drive. Wine gives every volume a letter, so the device names stand in.
TEST(ProcessLookup, DevicePathsWithoutADriveLetterStayUnresolved) {
  wchar_t device[MAX_PATH] = {};
  // Gets the device name behind C:, so a device path that does have a drive letter can be built.
  ASSERT_NE(QueryDosDeviceW(L"C:", device, MAX_PATH), 0u);
  ProcessToolHelp toolHelp;
  std::wstring known = std::wstring(device) + L"\\Product\\App.exe";
  // On success the string is rewritten in place into its drive-letter form.
  ASSERT_TRUE(toolHelp.DevicePathToDosPath(known));
  EXPECT_EQ(known, L"C:\\Product\\App.exe");
  std::wstring unknown = L"\\Device\\HarddiskVolume77\\Product\\App.exe";
  // A volume number with no drive letter makes the conversion report false and not produce a path
  // on some other drive.
  EXPECT_FALSE(toolHelp.DevicePathToDosPath(unknown));

  // The image paths that process matching takes; the others are left alone.
  const struct {
    const wchar_t* path;
    bool usable;
  } images[] = {
      {L"C:\\Product\\App.exe", true},
      {L"d:\\App.exe", true},
      {L"\\\\server\\share\\App.exe", true},
      {L"\\Device\\HarddiskVolume7\\Product\\App.exe", false},
      {L"\\\\?\\Volume{5c5f7f4e-0000-0000-0000-100000000000}\\App.exe", false},
      {L"\\\\.\\HarddiskVolume7\\App.exe", false},
      {L"\\Product\\App.exe", false},
      {L"C:App.exe", false},
      {L"", false},
  };
  for (const auto& image : images) {
    EXPECT_EQ(IsDriveOrUncPath(image.path), image.usable) << WideToUtf8(image.path);
  }
}

// ---------------------------------------------------------------------------------------
// Lua_SCM against a service registered for the test.

namespace {

// Registers the test service under `name` and removes it again.
class TestService {
 public:
  TestService(const wchar_t* name, const std::wstring& arguments) : name_(name) {
    // If opening the manager fails, manager_ stays null and the later calls fail with it, so
    // CreateServiceW leaves service_ null and Created() reports false.
    manager_ = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    // A run that ended early may have left the service behind.
    if (SC_HANDLE leftover = OpenServiceW(manager_, name, SERVICE_ALL_ACCESS)) {
      // Stops and deletes a service of the same name left by an earlier run; otherwise
      // CreateServiceW below would fail because the name is taken.
      SERVICE_STATUS status;
      ControlService(leftover, SERVICE_CONTROL_STOP, &status);
      DeleteService(leftover);
      CloseServiceHandle(leftover);
    }
    // The binary path is quoted, and the arguments are appended after one space only when there
    // are any. With "fail" this gives "<bin>qlm_test_service.exe" fail.
    const std::wstring binary =
        L"\"" + BinFolder() + L"qlm_test_service.exe\"" + (arguments.empty() ? L"" : L" ") + arguments;
    service_ = CreateServiceW(manager_, name, name, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                              SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE, binary.c_str(), nullptr,
                              nullptr, nullptr, nullptr, nullptr);
  }
  // Stops the service before deleting it and closes its handle last, then closes the manager. A
  // service that was never created is skipped.
  ~TestService() {
    if (service_) {
      SERVICE_STATUS status;
      ControlService(service_, SERVICE_CONTROL_STOP, &status);
      DeleteService(service_);
      CloseServiceHandle(service_);
    }
    if (manager_) CloseServiceHandle(manager_);
  }
  bool Created() const { return service_ != nullptr; }
  // status is zeroed, so a failed query reports state 0, which matches neither SERVICE_RUNNING nor
  // SERVICE_STOPPED.
  DWORD State() const {
    SERVICE_STATUS status = {};
    QueryServiceStatus(service_, &status);
    return status.dwCurrentState;
  }

 private:
  std::wstring name_;
  SC_HANDLE manager_ = nullptr;
  SC_HANDLE service_ = nullptr;
};

}  // namespace

TEST(ServiceControl, StartsAndStopsARealService) {
  TestService service(L"QlmTestService", L"");
  ASSERT_TRUE(service.Created()) << GetLastError();
  // Collects debug output from here on. Neither the repeated start nor the repeated stop may
  // produce a failure line.
  DebugCapture failures;
  EXPECT_EQ(RunScript("r = tostring(Lua_SCM('QlmTestService', 'start'))"), "true");
  EXPECT_EQ(service.State(), static_cast<DWORD>(SERVICE_RUNNING));
  // A second start, given in upper case, on a service that is already running still reports true.
  EXPECT_EQ(RunScript("r = tostring(Lua_SCM('QlmTestService', 'START'))"), "true");
  EXPECT_EQ(RunScript("r = tostring(Lua_SCM('QlmTestService', 'stop'))"), "true");
  EXPECT_EQ(service.State(), static_cast<DWORD>(SERVICE_STOPPED));
  // Stopping a service that is already stopped also reports true.
  EXPECT_EQ(RunScript("r = tostring(Lua_SCM('QlmTestService', 'stop'))"), "true");
  EXPECT_TRUE(failures.Lines().empty()) << testing::PrintToString(failures.Lines());

  failures.Clear();
  // An unknown command reports false and writes exactly four debug lines. Only the first two are
  // checked word for word.
  EXPECT_EQ(RunScript("r = tostring(Lua_SCM('QlmTestService', 'restart'))"), "false");
  const std::vector<std::string> lines = failures.Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "vd Unknow Error in fun:Lua_SCM\r\n");
  EXPECT_EQ(lines[1], "vd file:qlmscriptengine\r\n");
}

TEST(ServiceControl, MissingServiceIsSuccess) {
  // A service that does not exist counts as success, like a process that does not exist.
  EXPECT_EQ(RunScript("r = tostring(Lua_SCM('QlmNoSuchService', 'start'))"), "true");
}

TEST(ServiceControl, AServiceThatFallsBackToStoppedEndsThePollWithFalse) {
  TestService service(L"QlmTestServiceFail", L"fail");
  ASSERT_TRUE(service.Created()) << GetLastError();
  const DWORD start = GetTickCount();
  EXPECT_EQ(RunScript("r = tostring(Lua_SCM('QlmTestServiceFail', 'start'))"), "false");
  // The service given "fail" ends up stopped. The poll must notice this and return false in well
  // under 55 seconds. The unsigned subtraction of tick counts stays correct across a counter wrap.
  EXPECT_LT(GetTickCount() - start, 55000u);
}

// ---------------------------------------------------------------------------------------
// Lua_RegSvr32 and Lua_RegistDll: the entry point called, and OLE balanced on every path.

namespace {

class Registration : public testing::Test {
 protected:
  // The record path tells the test COM server where to write each entry point it runs.
  // QLM_TEST_BIN is what %QLM_TEST_BIN% in the scripts expands to. broken.dll holds plain text, so
  // it exists but is not a library.
  void SetUp() override {
    SetEnvironmentVariableW(L"QLM_TEST_COMSERVER_RECORD", record_.c_str());
    SetEnvironmentVariableW(L"QLM_TEST_BIN", BinFolder().c_str());
    WriteFileBytes(notALibrary_, "not a library");
  }
  std::string Record() const { return ReadFileBytes(record_); }
  // OLE is balanced when this thread can initialise it afresh.
  static bool OleBalanced() {
    const HRESULT hr = OleInitialize(nullptr);
    OleUninitialize();
    return hr == S_OK;
  }

  // folder_ is declared first because record_ and notALibrary_ are built from it.
  TempFolder folder_{L"qlmreg"};
  const std::wstring record_ = folder_ / L"record.txt";
  const std::wstring notALibrary_ = folder_ / L"broken.dll";
};

}  // namespace

TEST_F(Registration, RegSvr32CallsTheEntryPointOfTheFlag) {
  const std::string library = "'%QLM_TEST_BIN%qlm_test_comserver.dll'";
  // true registers, while no flag and false both unregister. The record file shows the order in
  // which the three entry points were called.
  EXPECT_EQ(RunScript("r = tostring(Lua_RegSvr32(" + library + ", true)) .. ',' .. "
                "tostring(Lua_RegSvr32(" + library + ")) .. ',' .. "
                "tostring(Lua_RegSvr32(" + library + ", false))"),
            "true,true,true");
  EXPECT_EQ(Record(), "DllRegisterServer\nDllUnregisterServer\nDllUnregisterServer\n");
  EXPECT_TRUE(OleBalanced());
}

TEST_F(Registration, FailuresReturnFalseAndBalanceOle) {
  const std::string broken = Quoted(notALibrary_);
  const std::string missing = Quoted(folder_ / L"missing.dll");
  const std::vector<std::string> calls = {
      "Lua_RegSvr32(" + missing + ", true)",
      "Lua_RegSvr32(" + broken + ", true)",
      "Lua_RegSvr32('%SystemRoot%\\\\system32\\\\kernel32.dll', true)",
      "Lua_RegistDll(" + missing + ", '/s')"};
  for (const std::string& call : calls) {
    EXPECT_EQ(RunScript("r = tostring(" + call + ")"), "false") << call;
    EXPECT_TRUE(OleBalanced()) << call;
  }
  DebugCapture capture;
  // Without a flag the missing file still fails. The first debug line names the file in its ANSI
  // form.
  RunScript("r = tostring(Lua_RegSvr32(" + missing + "))");
  ASSERT_FALSE(capture.Lines().empty());
  EXPECT_EQ(capture.Lines()[0], "vd Fun:Lua_RegSvr32, Description:" +
                                    WideToAnsi(folder_ / L"missing.dll") + " it's not exists!\r\n");
}

TEST_F(Registration, RegistDllStartsRegsvr32WithTheOptions) {
  EXPECT_EQ(RunScript("r = tostring(Lua_RegistDll('%QLM_TEST_BIN%qlm_test_comserver.dll', '/s'))"),
            "true");
  EXPECT_TRUE(OleBalanced());
  // The registration tool runs on its own; wait for it to call the entry point.
  for (int i = 0; i < 600 && Record().empty(); ++i) Sleep(100);
  EXPECT_EQ(Record(), "DllRegisterServer\n");
}
