// The language of real installer runs, read from the boxes they show: the script-error box
// and the deletion prompt in the language that the configuration's global_language or the
// command line's /LANG= asks for, "auto" following the user's interface language, an unknown
// tag falling back, and the tag the scripts are told. ctest runs this program under several
// user languages (LC_ALL, which Wine turns into the interface language of each process it
// starts); QLM_TEST_USER_LANGUAGE names that language as a tag, QLM_TEST_UI_LANGUAGE the table
// that it should give.
#include <gtest/gtest.h>

#include <string>

#include "hosttexts.h"
#include "scopeguard.h"
#include "stringconv.h"
#include "testsupport.h"

namespace {

constexpr DWORD kRunTimeoutMs = 60000;

struct RunOutcome {
  bool finished = false;
  DWORD exitCode = 0;
  int boxes = 0;
  std::wstring caption;  // of the last box
  std::wstring text;
  std::string record;    // "chosen <global_chosen_language>"
};

// Runs the test installer with the configuration's global_language (empty: none), extra
// command-line arguments and a failure; answers every box it shows with `answer`.
RunOutcome RunInstaller(const std::wstring& configured, const std::wstring& arguments,
                 const wchar_t* fail, int answer) {
  TempFolder root(L"qlmlang");
  const std::wstring record = root / L"record.txt";
  const std::wstring locked = root / L"locked.txt";
  UniqueHandle lock(CreateFileW(locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  SetEnvironmentVariableW(L"QLM_LANG_CONFIG", configured.c_str());
  SetEnvironmentVariableW(L"QLM_LANG_FAIL", fail);
  SetEnvironmentVariableW(L"QLM_LANG_RECORD", record.c_str());
  SetEnvironmentVariableW(L"QLM_LANG_LOCKED", locked.c_str());
  SetEnvironmentVariableW(L"QLM_LANG_MUTEX",
                          (L"QLMLanguageTest" + std::to_wstring(GetCurrentProcessId())).c_str());
  RunOutcome run;
  ChildProcess installer(L"\"" + BinFolder() + L"qlm_lang_test_installer.exe\" " + arguments);
  const DWORD pid = installer.Pid();
  const DWORD start = GetTickCount();
  while (!run.finished && GetTickCount() - start < kRunTimeoutMs) {
    for (HWND box : FindDialogs([pid](DWORD owner) { return owner == pid; })) {
      wchar_t caption[512] = {};
      GetWindowTextW(box, caption, 512);
      run.caption = caption;
      run.text = DialogText(box);
      ++run.boxes;
      AnswerDialog(box, answer);
      Sleep(500);
    }
    run.finished = installer.WaitExit(100, run.exitCode);
  }
  run.record = ReadFileBytes(record);
  return run;
}

std::wstring Environment(const wchar_t* name) {
  wchar_t value[32] = {};
  GetEnvironmentVariableW(name, value, 32);
  return value;
}

std::wstring Text(const std::wstring& tag, const char* key) {
  const HostTable* table = FindHostTable(tag);
  return table != nullptr && table->count(key) ? table->at(key) : std::wstring();
}

bool EndsWith(const std::wstring& text, const std::wstring& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

struct ErrorCase {
  const char* name;
  const wchar_t* configured;  // global_language; empty: absent
  const wchar_t* arguments;
  const wchar_t* table;       // the table of the box; "user": the user's language
  const char* told;           // what global_chosen_language holds
};

const ErrorCase kErrorCases[] = {
    {"NothingChosenKeepsTheOwnTexts", L"", L"", L"zh-CN", "chosen nil"},
    {"TheConfigurationChoosesEnglish", L"en-US", L"", L"en-US", "chosen en-US"},
    {"TheConfigurationChoosesChinese", L"zh-CN", L"", L"zh-CN", "chosen zh-CN"},
    {"TheSwitchBeatsTheConfiguration", L"zh-CN", L"/LANG=en-US", L"en-US", "chosen en-US"},
    {"TheSwitchIsReadInAnyCase", L"en-US", L"/lang=ZH-cn", L"zh-CN", "chosen zh-CN"},
    {"TheSwitchAloneChooses", L"", L"/LANG=en-US", L"en-US", "chosen en-US"},
    {"AnUnknownTagFallsBackToEnglish", L"fr-FR", L"", L"en-US", "chosen en-US"},
    {"ARegionWithoutATableTakesItsLanguage", L"en-GB", L"", L"en-US", "chosen en-US"},
    {"AutoFollowsTheUserLanguage", L"auto", L"", L"user", "chosen user"},
    {"AutoOnTheCommandLine", L"zh-CN", L"/LANG=auto", L"user", "chosen user"},
};

class ScriptErrorBox : public testing::TestWithParam<ErrorCase> {};

TEST_P(ScriptErrorBox, SpeaksTheChosenLanguage) {
  const ErrorCase& c = GetParam();
  std::wstring table = c.table;
  std::string told = c.told;
  if (table == L"user") {
    // The environment really gave this process (and so the installer) that language.
    ASSERT_EQ(UserInterfaceLanguage(), Environment(L"QLM_TEST_USER_LANGUAGE"));
    table = Environment(L"QLM_TEST_UI_LANGUAGE");
    ASSERT_EQ(MatchHostLanguage(UserInterfaceLanguage()), table);
    told = "chosen " + WideToUtf8(table);
  }
  const RunOutcome run = RunInstaller(c.configured, c.arguments, L"error", IDOK);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 3u) << "a script error in QLMSE_BeforeInit";
  ASSERT_EQ(run.boxes, 1);
  EXPECT_EQ(run.caption, Text(table, "script_error.caption"));
  EXPECT_NE(run.text.find(L"the language test fails here"), std::wstring::npos);
  EXPECT_TRUE(EndsWith(run.text, Text(table, "script_error.feedback"))) << WideToUtf8(run.text);
  EXPECT_EQ(run.record, told);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptErrorBox, testing::ValuesIn(kErrorCases),
                         [](const testing::TestParamInfo<ErrorCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(DeletionPrompt, SpeaksTheChosenLanguage) {
  for (const wchar_t* tag : {L"en-US", L"zh-CN"}) {
    SCOPED_TRACE(WideToUtf8(tag));
    const RunOutcome run = RunInstaller(tag, L"", L"delete", IDABORT);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 5u) << "Abort at the deletion prompt";
    ASSERT_EQ(run.boxes, 1);
    EXPECT_EQ(run.caption, Text(tag, "delete.caption"));
    const std::wstring path = run.text.substr(run.text.find(L'"') + 1);
    EXPECT_EQ(run.text, FillPlaceholders(Text(tag, "delete.locked"),
                                         {{L"path", path.substr(0, path.find(L'"'))}}));
    EXPECT_NE(run.text.find(L"locked.txt"), std::wstring::npos);
  }
}

}  // namespace
