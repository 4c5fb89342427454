// The qlmsetup script library as install and uninstall scripts use it: what the record notes,
// what the removal takes and what it leaves, loud failures, processes by path, and the module
// search that finds nothing outside the program.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "adminonly.h"
#include "linkstandins.h"
#include "qlmscriptengine.h"
#include "scripttest.h"
#include "stringconv.h"
#include "testsupport.h"

namespace {

// The product's own key (global_product_key): what the removal may touch in the registry.
constexpr wchar_t kTestKey[] = L"Software\\QLMSetupTest";
constexpr wchar_t kKeptKey[] = L"Software\\QLMSetupTest\\Kept";

std::wstring StartMenuFolder() {
  wchar_t path[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

bool KeyExists(const std::wstring& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(handle);
  return true;
}

bool ValueExists(const std::wstring& key, const wchar_t* name) {
  return RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_ANY, nullptr, nullptr,
                      nullptr) == ERROR_SUCCESS;
}

// The script text of a call that raises no error; the error's text in qlm_error otherwise.
std::string Protected(const std::string& body) {
  return "qlm_error = '' local ok, e = pcall(function() " + body +
         " end) if not ok then qlm_error = tostring(e) end";
}

std::string ErrorText() {
  return WideToUtf8(QLMScriptEngine::Instance().GetGlobalString("qlm_error"));
}

// The records these tests write lie in the temporary folder, which Wine cannot show as
// writable by administrators alone (it keeps no access lists): the tests take them for such.
bool AdministratorsOnly(HANDLE) { return true; }

class SetupLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey);
    RemoveTree(menu_);
    SetAdminOnlyProbeForTesting(AdministratorsOnly);
    RunChunk("setup = require 'qlmsetup' global_product_key = 'Software\\\\QLMSetupTest'");
    ASSERT_TRUE(WriteFileBytes(source_ / L"a.txt", "a"));
    ASSERT_TRUE(WriteFileBytes(source_ / L"b.txt", "bb"));
  }
  void TearDown() override {
    SetAdminOnlyProbeForTesting(nullptr);
    RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey);
    RemoveTree(menu_);
  }

  void Run(const std::string& body) {
    RunChunk(Protected(body));
    EXPECT_EQ(ErrorText(), "") << body;
  }
  // Installs into `folder` what a small product writes: two files (one into a folder of the
  // user's), a shortcut in a start-menu folder of its own, registry values under a new key and
  // under a key that was there before.
  void InstallInto(const std::wstring& folder) {
    Run("local r = setup.OpenRecord(" + Quote(folder) + ")"
        " r:CopyFile(" + Quote(source_ / L"a.txt") + ", " + Quote(folder + L"\\bin\\a.txt") + ")"
        " r:CopyFile(" + Quote(source_ / L"b.txt") + ", " + Quote(folder + L"\\Docs\\b.txt") + ")"
        " r:CreateDirectory(" + Quote(folder + L"\\Data\\Empty") + ")"
        " r:CreateShortcut(" + Quote(folder + L"\\bin\\a.txt") + ", " +
        Quote(menu_ + L"\\Product\\Product.lnk") + ")"
        " r:RegWrite('HKCU', 'Software\\\\QLMSetupTest\\\\Product', 'Path', 'REG_SZ', " +
        Quote(folder) + ")"
        " r:RegWrite('HKCU', 'Software\\\\QLMSetupTest\\\\Kept', 'Size', 'REG_DWORD', 7)");
  }

  TempFolder source_{L"qlmsrc"};
  TempFolder elsewhere_{L"qlmelse"};
  TempFolder target_{L"qlminst"};
  // The start-menu folder that the installation makes for its shortcut's vendor.
  const std::wstring menu_ = StartMenuFolder() + L"\\QLMSetupTest Vendor";
};

TEST_F(SetupLibrary, RemovalLeavesTheUsersFilesAndTakesEverythingTheInstallationWrote) {
  // The user's own things, there before the installation.
  ASSERT_TRUE(WriteFileBytes(target_ / L"mine.txt", "mine"));
  ASSERT_TRUE(CreateDirectoryW((target_ / L"Docs").c_str(), nullptr));
  ASSERT_TRUE(WriteFileBytes(target_ / L"Docs\\notes.txt", "notes"));
  HKEY kept = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKeptKey, 0, nullptr, 0, KEY_WRITE, nullptr, &kept,
                            nullptr), ERROR_SUCCESS);
  RegSetValueExW(kept, L"Own", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"x"), 4);
  RegCloseKey(kept);

  InstallInto(target_.Path());
  ASSERT_TRUE(FileExists(target_ / L"bin\\a.txt"));
  ASSERT_TRUE(FileExists(menu_ + L"\\Product\\Product.lnk"));
  ASSERT_TRUE(ValueExists(std::wstring(kTestKey) + L"\\Product", L"Path"));

  Run("qlm_removed = setup.RemoveRecorded(" + Quote(target_.Path()) + ")");
  for (const wchar_t* gone : {L"bin\\a.txt", L"bin", L"Docs\\b.txt", L"Data", L"Uninstall.rec"}) {
    EXPECT_FALSE(FileExists(target_ / gone)) << WideToUtf8(gone);
  }
  for (const wchar_t* stays : {L"mine.txt", L"Docs\\notes.txt"}) {
    EXPECT_TRUE(FileExists(target_ / stays)) << WideToUtf8(stays);
  }
  EXPECT_FALSE(FileExists(menu_)) << "the start-menu folder made for the shortcut";
  EXPECT_FALSE(KeyExists(std::wstring(kTestKey) + L"\\Product"))
      << "the keys the installation created go";
  EXPECT_TRUE(ValueExists(kKeptKey, L"Own"));
  EXPECT_FALSE(ValueExists(kKeptKey, L"Size"));
  // The installation folder holds the user's files: it stays, and the summary says so.
  EXPECT_EQ(Evaluate("#qlm_removed.kept"), "number:1");
  EXPECT_EQ(Evaluate("qlm_removed.kept[1]"), "string:" + WideToUtf8(target_.Path()));
}

TEST_F(SetupLibrary, RemovalOfANewFolderLeavesNothing) {
  const std::wstring folder = target_ / L"Vendor\\Product";
  InstallInto(folder);
  Run("setup.RemoveRecorded(" + Quote(folder) + ")");
  EXPECT_FALSE(FileExists(target_ / L"Vendor")) << "the vendor folder was made by the install";
  EXPECT_TRUE(FileExists(target_.Path()));
  EXPECT_FALSE(KeyExists(kTestKey)) << "the keys the installation created go, parents included";
  EXPECT_FALSE(FileExists(menu_));
}

TEST_F(SetupLibrary, TheRecordIsWrittenAsItGoesAndSurvivesAFailure) {
  const std::string folder = Quote(target_.Path());
  RunChunk(Protected("local r = setup.OpenRecord(" + folder + ")"
                     " r:CopyFile(" + Quote(source_ / L"a.txt") + ", " +
                     Quote(target_ / L"a.txt") + ")"
                     " r:CopyFile(" + Quote(source_ / L"missing.txt") + ", " +
                     Quote(target_ / L"b.txt") + ")"
                     " r:CopyFile(" + Quote(source_ / L"b.txt") + ", " +
                     Quote(target_ / L"c.txt") + ")"));
  // The failure names what failed; the step after it did not run.
  EXPECT_NE(ErrorText().find("cannot copy " + WideToUtf8(source_ / L"missing.txt")),
            std::string::npos) << ErrorText();
  EXPECT_FALSE(FileExists(target_ / L"c.txt"));

  // UTF-16 text with a byte-order mark, one entry per line.
  const std::string bytes = ReadFileBytes(target_ / L"Uninstall.rec");
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
  EXPECT_EQ(text, L"QLMSetup record 1\r\n"
                  L"folder\t" + target_.Path() + L"\r\n"
                  L"file\t" + (target_ / L"Uninstall.rec") + L"\r\n"
                  L"file\t" + (target_ / L"a.txt") + L"\r\n");

  Run("setup.RemoveRecorded(" + folder + ")");
  EXPECT_FALSE(FileExists(target_.Path()));
}

TEST_F(SetupLibrary, FailuresNameWhatFailed) {
  const std::string folder = Quote(target_.Path());
  const struct {
    std::string body;
    std::string message;
  } cases[] = {
      {"setup.OpenRecord(" + folder + "):Extract('Missing.7z')",
       "cannot extract the payload resource 'Missing.7z' into " + WideToUtf8(target_.Path())},
      {"setup.OpenRecord(" + folder + "):ExtractResource('LUA', 'NONE.LUAC', " +
           Quote(target_ / L"x.luac") + ")",
       "cannot write the resource LUA/NONE.LUAC to " + WideToUtf8(target_ / L"x.luac")},
      {"setup.OpenRecord(" + folder + "):RegWrite('HKXX', 'Software', 'v', 'REG_SZ', 'x')",
       "'HKXX' is no registry root"},
      {"setup.OpenRecord('C:\\\\')", "refusing a drive root"},
      // A record line cannot hold a tab or a line break: nothing is written.
      {"setup.OpenRecord(" + folder + "):RegWrite('HKCU', 'Software\\\\QLMSetupTest', 'a\\tb', "
       "'REG_SZ', 'x')",
       "a name with a tab or line break cannot be recorded"},
      {"setup.RemoveRecorded(" + Quote(elsewhere_.Path()) + ")",
       "there is no install record " + WideToUtf8(elsewhere_ / L"Uninstall.rec")},
      // Named where the script calls it, not as "attempt to call a nil value".
      {"local r = setup.OpenRecord(" + folder + ")\nr:RegisterProdcut({})",
       ":2: qlmsetup: a record has no method 'RegisterProdcut'"},
  };
  for (const auto& c : cases) {
    RunChunk(Protected(c.body));
    EXPECT_NE(ErrorText().find(c.message), std::string::npos) << c.body << "\n" << ErrorText();
  }
}

// The library is built in without its comment lines; an error inside it still names the line
// of resource/lua/qlmsetup.lua where it happened.
TEST_F(SetupLibrary, AnErrorInsideTheLibraryNamesItsSourceLine) {
  const char* root = std::getenv("QLM_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  const std::string source =
      ReadFileBytes(Utf8ToWide((std::string(root) + "/resource/lua/qlmsetup.lua").c_str()));
  const size_t at = source.find("local ended, image = core.EndProcessesIn(folder, names)");
  ASSERT_NE(at, std::string::npos);
  const int line = 1 + static_cast<int>(std::count(source.begin(), source.begin() + at, '\n'));
  RunChunk(Protected("setup.EndProcessesIn(" + Quote(target_.Path()) + ", 'not a list')"));
  EXPECT_EQ(ErrorText().rfind("qlmsetup.lua:" + std::to_string(line) + ": ", 0), 0u)
      << ErrorText();
}

TEST_F(SetupLibrary, RemovalNeverReachesThroughALink) {
  // Wine cannot create junctions or symbolic links: "bin" is a real folder that the test marks
  // as a link, as a junction to the user's data would be, and the removal looks at handles.
  InstallInto(target_.Path());
  const std::wstring linked = target_ / L"bin";
  LinkStandIns links;
  ASSERT_TRUE(links.Mark(linked));
  Run("setup.RemoveRecorded(" + Quote(target_.Path()) + ")");
  EXPECT_TRUE(FileExists(linked + L"\\a.txt")) << "a file behind the link was deleted";
  EXPECT_FALSE(FileExists(target_ / L"Docs\\b.txt"));

  // An installation folder that has become a link is not removed from at all.
  ASSERT_TRUE(WriteFileBytes(elsewhere_ / L"Uninstall.rec", "\xFF\xFEQ"));
  ASSERT_TRUE(links.Mark(elsewhere_.Path()));
  RunChunk(Protected("setup.RemoveRecorded(" + Quote(elsewhere_.Path()) + ")"));
  EXPECT_NE(ErrorText().find("is a link: nothing was removed"), std::string::npos) << ErrorText();
}

TEST_F(SetupLibrary, AFileInUseIsLeftForTheNextRestartWithItsFolder) {
  InstallInto(target_.Path());
  const std::wstring locked = target_ / L"bin\\a.txt";
  HANDLE file = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  Run("qlm_removed = setup.RemoveRecorded(" + Quote(target_.Path()) + ")");
  CloseHandle(file);
  EXPECT_EQ(Evaluate("qlm_removed.atRestart[1]"), "string:" + WideToUtf8(locked));
  EXPECT_EQ(Evaluate("qlm_removed.atRestart[2]"), "string:" + WideToUtf8(target_ / L"bin"));
  EXPECT_FALSE(FileExists(target_ / L"Docs\\b.txt"));
}

TEST_F(SetupLibrary, EndsOnlyTheProgramsThatRunFromTheFolder) {
  const std::wstring program = BinFolder() + L"qlm_test_windowprogram.exe";
  TempFolder elsewhere(L"qlmelse");
  const std::wstring inside = target_ / L"bin\\Run.exe";
  ASSERT_TRUE(CreateDirectoryW((target_ / L"bin").c_str(), nullptr));
  ASSERT_TRUE(CopyFileW(program.c_str(), inside.c_str(), FALSE));
  ASSERT_TRUE(CopyFileW(program.c_str(), (elsewhere / L"run.exe").c_str(), FALSE));
  // One more of the product's programs, started through its short (8.3) path as a shortcut or
  // an old launcher might. Windows then reports the short image path and name; Wine reports
  // the long ones, so process_api_test gives the matching the short paths themselves.
  const std::wstring folder = target_ / L"Program Folder";
  const std::wstring longPath = folder + L"\\Long Program Name.exe";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  ASSERT_TRUE(CopyFileW(program.c_str(), longPath.c_str(), FALSE));
  wchar_t shortPath[MAX_PATH] = {};
  ASSERT_NE(GetShortPathNameW(longPath.c_str(), shortPath, MAX_PATH), 0u);
  ASSERT_EQ(std::wstring(shortPath).find(L"Program Folder"), std::wstring::npos);
  ChildProcess ours(L"\"" + inside + L"\"");
  ChildProcess viaShortPath(L"\"" + std::wstring(shortPath) + L"\"");
  ChildProcess stranger(L"\"" + (elsewhere / L"run.exe") + L"\"");
  ASSERT_TRUE(ours.WaitForWindow(L"QlmTestWindow"));
  ASSERT_TRUE(viaShortPath.WaitForWindow(L"QlmTestWindow"));
  ASSERT_TRUE(stranger.WaitForWindow(L"QlmTestWindow"));

  EXPECT_EQ(Evaluate("setup.EndProcessesIn(" + Quote(target_.Path()) +
                     ", {'run.exe', 'Long Program Name.exe'})"),
            "number:2");
  DWORD code = 0;
  EXPECT_TRUE(ours.WaitExit(10000, code));
  EXPECT_TRUE(viaShortPath.WaitExit(10000, code)) << "the program started by its 8.3 path runs on";
  EXPECT_FALSE(stranger.WaitExit(0, code)) << "a program of the same name elsewhere was ended";
}

TEST_F(SetupLibrary, RequireFindsOnlyModulesTheProgramCarries) {
  EXPECT_EQ(Evaluate("package.path"), "string:");
  EXPECT_EQ(Evaluate("package.cpath"), "string:");
  EXPECT_EQ(Evaluate("type(require('qlmsetup').OpenRecord)"), "string:function");
  // A module file beside the program and in the current folder is never found.
  ASSERT_TRUE(WriteFileBytes(ModuleFolder() + L"qlm_planted_module.lua", "planted = true"));
  RunChunk("qlm_found = pcall(require, 'qlm_planted_module')");
  DeleteFileW((ModuleFolder() + L"qlm_planted_module.lua").c_str());
  EXPECT_EQ(Evaluate("qlm_found"), "boolean:false");
  EXPECT_EQ(Evaluate("planted"), "nil:nil");
}

}  // namespace
