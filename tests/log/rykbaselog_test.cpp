/*
 * Tests CRykBaseLog's daily log files. They check which old daily files of a program get removed,
 * the record pattern and appending in today's file, and what happens when that file cannot be
 * opened. They also check that the daily file is registered for deletion at the next restart.
 * PendingOperations and ForgetOperationsIn read and rewrite the registry's
 * PendingFileRenameOperations value, so the last test can find its own entry and then take it out
 * again.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "rykbaselog.h"
#include "stringconv.h"
#include "testsupport.h"

TEST(LogFiles, OldDailyFilesOfThisProgramAreRemoved) {
  TempFolder folder;
  const std::string today = CRykBaseLog::TodayFileName("RykInstall");
  struct FileCase {
    std::string name;
    bool kept;
  };
  // Going by the expected results, only names that begin with the exact prefix and an underscore
  // go, except today's file. The comparison is case-sensitive, and a longer prefix such as
  // RykInstallX does not match.
  const FileCase cases[] = {
      {"RykInstall_2023-11-06.log", false},
      {"RykInstall_old.txt", false},
      {today, true},
      {"RykInstall.log", true},
      {"rykinstall_2023-11-05.log", true},  // other case
      {"Other_2023-11-06.log", true},
      {"RykInstallX_2023-11-06.log", true},
  };
  for (const FileCase& c : cases) {
    ASSERT_TRUE(WriteFileBytes(folder / Utf8ToWide(c.name.c_str()), "x"));
  }
  // The logger's API takes the folder as an ANSI string.
  CRykBaseLog::RemoveOldDailyFiles(WideToAnsi(folder.Path()), "RykInstall");
  for (const FileCase& c : cases) {
    EXPECT_EQ(FileExists(folder / Utf8ToWide(c.name.c_str())), c.kept) << c.name;
  }
}

TEST(LogFiles, RecordsFollowThePatternAndTodaysFileIsAppendedTo) {
  TempFolder folder;
  const std::wstring daily =
      folder / Utf8ToWide(CRykBaseLog::TodayFileName("RykInstall").c_str());
  ASSERT_TRUE(WriteFileBytes(daily, "earlier record\r\n"));

  // InitLogger is given the base name, yet the records go to today's daily file, and the base file
  // is never created (checked below).
  CRykBaseLog::Instance().InitLogger(WideToAnsi(folder / L"RykInstall.log"));
  ASSERT_TRUE(CRykBaseLog::Instance().Logger());
  // QLM_LOG supplies the calling file and function itself. LogText is given them explicitly, and
  // its braces must come out unformatted.
  QLM_LOG("strAppPath:{}", "C:\\Program Files\\Product\\Tools\\");
  LogText("C:\\src\\installmgr.cpp", "KillAllToolProcess", 149, "literal {} braces");

  std::string content = ReadFileBytes(daily);
  EXPECT_FALSE(FileExists(folder / L"RykInstall.log"));
  // Each record holds a timestamp with milliseconds, the level, a numeric field, and the source
  // file's stem with function and line, ending in CRLF. The earlier record must still lead the
  // file, so the file is appended to.
  std::regex expected(
      "earlier record\r\n"
      "\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] \\[info\\] \\[\\d+\\] "
      "\\[rykbaselog_test TestBody: \\d+\\] strAppPath:C:\\\\Program Files\\\\Product\\\\Tools\\\\\r\n"
      "\\[[^\\]]+\\] \\[info\\] \\[\\d+\\] \\[installmgr KillAllToolProcess: 149\\] "
      "literal \\{\\} braces\r\n");
  EXPECT_TRUE(std::regex_match(content, expected)) << content;
}

TEST(LogFiles, AnUnwritableLogLeavesAnEmptyLoggerAndWritesNothing) {
  TempFolder folder;
  // The daily file's name is taken by a folder, so the sink cannot open it.
  const std::wstring daily =
      folder / Utf8ToWide(CRykBaseLog::TodayFileName("RykInstall").c_str());
  // A folder occupying the daily file's path makes the sink fail to open it.
  ASSERT_TRUE(CreateDirectoryW(daily.c_str(), nullptr));
  CRykBaseLog::Instance().InitLogger(WideToAnsi(folder / L"RykInstall.log"));
  EXPECT_FALSE(CRykBaseLog::Instance().Logger());
  // With no logger, this call must do nothing; the test only needs it not to crash.
  QLM_LOG("nothing {}", 1);
}

namespace {

constexpr wchar_t kSessionManager[] = L"System\\CurrentControlSet\\Control\\Session Manager";

// The operations registered for the next restart: pairs of source and new name, each source
// in the "\\??\\" form; an empty new name deletes.
std::vector<std::wstring> PendingOperations() {
  // The buffer holds 64K wide characters. A larger value makes RegGetValueW fail, and the list is
  // then read as empty. `size` is in bytes.
  std::vector<wchar_t> data(65536);
  DWORD size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
  if (RegGetValueW(HKEY_LOCAL_MACHINE, kSessionManager, L"PendingFileRenameOperations",
                   RRF_RT_REG_MULTI_SZ, nullptr, data.data(), &size) != ERROR_SUCCESS) {
    return {};
  }
  std::vector<std::wstring> entries;
  // Each entry ends at its own NUL, so an empty target shows up as an empty entry.
  for (const wchar_t* entry = data.data(); entry < data.data() + size / sizeof(wchar_t);
       entry += wcslen(entry) + 1) {
    entries.push_back(entry);
  }
  while (!entries.empty() && entries.back().empty() && entries.size() % 2 == 1) entries.pop_back();
  return entries;
}

// Takes the operations on files of `folder` out of the list again: nothing restarts here.
void ForgetOperationsIn(const std::wstring& folder) {
  std::vector<std::wstring> entries = PendingOperations();
  std::wstring kept;
  // The entries are walked in pairs; a lone leftover entry is ignored.
  for (size_t i = 0; i + 1 < entries.size(); i += 2) {
    if (entries[i].rfind(L"\\??\\" + folder, 0) == 0) continue;
    kept += entries[i] + L'\0' + entries[i + 1] + L'\0';
  }
  HKEY session = nullptr;
  // Writing below HKLM needs elevation. If the key cannot be opened, the list stays as it was.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &session) != 0) return;
  // An empty list deletes the value instead of writing an empty multi-string.
  if (kept.empty()) {
    RegDeleteValueW(session, L"PendingFileRenameOperations");
  } else {
    // Every entry already ends in its own NUL; this one closes the whole list.
    kept += L'\0';
    RegSetValueExW(session, L"PendingFileRenameOperations", 0, REG_MULTI_SZ,
                   reinterpret_cast<const BYTE*>(kept.data()),
                   static_cast<DWORD>(kept.size() * sizeof(wchar_t)));
  }
  RegCloseKey(session);
}

}  // namespace

TEST(LogFiles, TheDailyFileWrittenIsTheOneDeletedAtTheNextRestart) {
  TempFolder folder;
  const std::wstring daily =
      folder / Utf8ToWide(CRykBaseLog::TodayFileName("RykInstall").c_str());
  CRykBaseLog::Instance().InitLogger(WideToAnsi(folder / L"RykInstall.log"));
  QLM_LOG("a record");
  ASSERT_TRUE(FileExists(daily));

  CRykBaseLog::Instance().DeleteFilesAtNextRestart();
  std::vector<std::wstring> ours;
  const std::vector<std::wstring> entries = PendingOperations();
  for (size_t i = 0; i + 1 < entries.size(); i += 2) {
    if (entries[i].rfind(L"\\??\\" + folder.Path(), 0) == 0) {
      ours.push_back(entries[i].substr(4) + L" -> " + entries[i + 1]);
    }
  }
  // The entries are removed before the expectations run, so a failing check still leaves no
  // pending deletions on the machine.
  ForgetOperationsIn(folder.Path());
  EXPECT_EQ(ours, std::vector<std::wstring>{daily + L" -> "});
  // The registration only defers the deletion; the file must still be there now.
  EXPECT_TRUE(FileExists(daily)) << "deleted at the restart, not before";
}
