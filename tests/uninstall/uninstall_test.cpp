// The demo product's round trips under Wine: DemoSetup.exe installs it silently into its
// program-files folder, then its Uninstall.exe runs through the command lines that the install
// script registered. Afterwards everything the installation wrote (the files, the keys of the
// 32-bit view, both shortcuts, the uninstall entry) is gone, the user's own files in the
// folder stay, and the temporary copy is gone or registered for deletion at restart; refusals
// and a cancelled run leave everything in place.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>

#include "debugcapture.h"
#include "sha256.h"
#include "stringconv.h"
#include "scopeguard.h"
#include "testsupport.h"
#include "uninstallrun.h"

namespace {

constexpr wchar_t kUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QLMDemo";
constexpr wchar_t kProductKey[] = L"Software\\QLMDemo";
constexpr wchar_t kCaption[] = L"QLM Demo Uninstall";

// A value of the installer's (32-bit) view of HKLM; empty when absent.
std::wstring MachineString(const wchar_t* key, const wchar_t* value) {
  wchar_t data[1024] = {};
  DWORD size = sizeof(data);
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key, value, RRF_RT_REG_SZ, nullptr, data, &size) !=
      ERROR_SUCCESS) {
    return std::wstring();
  }
  return data;
}

bool MachineKeyExists(const wchar_t* key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  RegCloseKey(handle);
  return true;
}

std::wstring ShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

std::wstring DesktopShortcut() { return ShellFolder(CSIDL_DESKTOPDIRECTORY) + L"\\QLM Demo.lnk"; }
std::wstring MenuFolder() { return ShellFolder(CSIDL_COMMON_PROGRAMS) + L"\\QLM Demo"; }

int CountFiles(const std::wstring& folder) {
  int count = 0;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return 0;
  do {
    const std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    count +=
        (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? CountFiles(folder + L"\\" + name) : 1;
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return count;
}

// The names below a folder, "\\" between levels, folders marked with a trailing "\\".
std::wstring Listing(const std::wstring& folder, const std::wstring& prefix = L"") {
  std::wstring names;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      names += L"[" + prefix + name + L"\\]";
      names += Listing(folder + L"\\" + name, prefix + name + L"\\");
    } else {
      names += L"[" + prefix + name + L"]";
    }
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return names;
}

// The demo's program-files folder as the (32-bit) installer sees it.
std::wstring ProductFolder() {
  wchar_t folder[MAX_PATH] = {};
  ExpandEnvironmentStringsW(L"%ProgramFiles%\\QLMDemo", folder, MAX_PATH);
  return folder;
}

// Each case installs the demo product into its program-files folder with TMP and TEMP (where
// the uninstaller's copy runs) pointing into a folder of the case; whatever a case leaves
// installed is uninstalled silently afterwards, and the folder goes with what a case put there.
class DemoRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    RemoveTree(Folder());
    for (const wchar_t* name : {L"TMP", L"TEMP"}) {
      wchar_t value[MAX_PATH] = {};
      GetEnvironmentVariableW(name, value, MAX_PATH);
      saved_.push_back(value);
      SetEnvironmentVariableW(name, temp_.Path().c_str());
    }
    PrepareFolder();
    const ProcessResult install =
        RunProcess(L"\"" + BinFolder() + Installer() + L"\" /InstallSlience true", 120000);
    ASSERT_TRUE(install.finished);
    ASSERT_EQ(install.exitCode, 0u);
    ASSERT_TRUE(FileExists(Uninstaller()));
  }

  void TearDown() override {
    if (MachineKeyExists(kUninstallKey)) {
      RunUninstaller(MachineString(kUninstallKey, L"QuietUninstallString"), kCaption,
                     [](const std::wstring&) { return IDOK; });
    }
    RemoveTree(Folder());
    SetEnvironmentVariableW(L"TMP", saved_[0].c_str());
    SetEnvironmentVariableW(L"TEMP", saved_[1].c_str());
  }

  // What is in the product folder before the installation.
  virtual void PrepareFolder() {}
  virtual std::wstring Installer() const { return L"DemoSetup.exe"; }

  std::wstring Folder() const { return ProductFolder(); }
  std::wstring Uninstaller() const { return Folder() + L"\\Uninstall.exe"; }

  void ExpectRemoved(const UninstallRun& run) const {
    ExpectProductRemoved();
    ExpectTemporaryFilesGone(run);
  }

  // The product folder, its keys, both shortcuts and the uninstall entry are gone.
  void ExpectProductRemoved() const {
    EXPECT_FALSE(FileExists(Folder())) << WideToUtf8(Listing(Folder()));
    EXPECT_FALSE(MachineKeyExists(kUninstallKey));
    EXPECT_FALSE(MachineKeyExists(kProductKey));
    EXPECT_FALSE(FileExists(DesktopShortcut()));
    EXPECT_FALSE(FileExists(MenuFolder()));
  }

  // The copy's file and the original's moved program are gone or wait for the restart.
  static void ExpectTemporaryFilesGone(const UninstallRun& run) {
    ASSERT_TRUE(run.copySeen);
    ASSERT_TRUE(run.copyFinished);
    for (const std::wstring& path : {run.copyPath, run.copyPath + L".original"}) {
      EXPECT_TRUE(!FileExists(path) || RegisteredForDeletionAtRestart(path)) << path;
    }
  }

  void ExpectNothingRemoved() const {
    EXPECT_TRUE(FileExists(Uninstaller()));
    EXPECT_TRUE(FileExists(Folder() + L"\\DemoApp.exe"));
    EXPECT_TRUE(FileExists(Folder() + L"\\UninstScript.luac"));
    EXPECT_EQ(MachineString(kProductKey, L"InstallPath"), Folder());
    EXPECT_TRUE(FileExists(DesktopShortcut()));
    EXPECT_TRUE(FileExists(MenuFolder()));
  }

  // The hashes that the uninstall entry keeps for the elevated uninstaller, made anew for the
  // folder's files as they are now: what an administrator's own change of a chunk needs.
  void Reseal() const {
    std::wstring integrity;
    for (const wchar_t* name :
         {L"Uninstall.rec", L"Global_var.luac", L"UninstScript.luac", L"Uninstall.exe"}) {
      const std::string bytes = ReadFileBytes(Folder() + L"\\" + name);
      if (!integrity.empty()) integrity += L"|";
      integrity += std::wstring(name) + L":" + Sha256Hex(bytes.data(), bytes.size());
    }
    ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, kUninstallKey, L"QLMSetupIntegrity", REG_SZ,
                              integrity.c_str(),
                              static_cast<DWORD>((integrity.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  }

  TempFolder temp_{L"qlmuninst"};
  std::vector<std::wstring> saved_;
};

TEST_F(DemoRoundTrip, QuietUninstallStringRemovesEverything) {
  const std::wstring quiet = MachineString(kUninstallKey, L"QuietUninstallString");
  EXPECT_EQ(quiet, L"\"" + Uninstaller() + L"\" /UninstallSilent true");
  EXPECT_EQ(MachineString(kUninstallKey, L"UninstallString"), L"\"" + Uninstaller() + L"\"");
  const int files = CountFiles(Folder());

  const UninstallRun run =
      RunUninstaller(quiet, kCaption, [](const std::wstring&) { return IDOK; });
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.copyExitCode, 0u);
  EXPECT_TRUE(run.boxTexts.empty()) << "silent runs show no box";
  ExpectRemoved(run);
  std::printf("round trip: %d files removed in %lu ms (original and copy)\n", files,
              run.milliseconds);
}

// The user keeps a file in the folder before installing there, and one in a folder that the
// product's payload has too.
class DemoWithUsersFiles : public DemoRoundTrip {
 protected:
  void PrepareFolder() override {
    ASSERT_EQ(SHCreateDirectoryExW(nullptr, (Folder() + L"\\Data").c_str(), nullptr),
              ERROR_SUCCESS);
    ASSERT_TRUE(WriteFileBytes(Folder() + L"\\mine.txt", "mine"));
    ASSERT_TRUE(WriteFileBytes(Folder() + L"\\Data\\notes.txt", "notes"));
  }
};

TEST_F(DemoWithUsersFiles, UninstallLeavesExactlyTheUsersFiles) {
  ASSERT_TRUE(FileExists(Folder() + L"\\Data\\Cache"));
  const UninstallRun run = RunUninstaller(MachineString(kUninstallKey, L"QuietUninstallString"),
                                          kCaption, [](const std::wstring&) { return IDOK; });
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(Listing(Folder()), L"[Data\\][Data\\notes.txt][mine.txt]");
  EXPECT_EQ(ReadFileBytes(Folder() + L"\\mine.txt"), "mine");
  EXPECT_FALSE(MachineKeyExists(kUninstallKey));
  EXPECT_FALSE(MachineKeyExists(kProductKey));
  EXPECT_FALSE(FileExists(DesktopShortcut()));
  EXPECT_FALSE(FileExists(MenuFolder()));
}

// An installation that fails after the extraction, the uninstaller, its chunks and the
// product's key were written is undone: the machine is as it was, and there is nothing left
// for an uninstaller to remove.
TEST(DemoStoppedHalfway, LeavesTheMachineAsItWas) {
  const std::wstring folder = ProductFolder();
  RemoveTree(folder);
  ASSERT_FALSE(MachineKeyExists(kProductKey));
  MessageBoxAnswerer answerer(L":-( 杯具，脚本执行时发生错误", IDOK);
  const ProcessResult install = RunProcess(
      L"\"" + BinFolder() + L"qlm_halfway_installer.exe\" /InstallSlience true", 120000);
  ASSERT_TRUE(install.finished);
  EXPECT_EQ(install.exitCode, 4u) << "a script error while installing";
  ASSERT_TRUE(answerer.Wait(5000)) << "the script error is shown";
  EXPECT_NE(answerer.LastText().find(L"stopped after the extraction"), std::wstring::npos);
  EXPECT_FALSE(FileExists(folder)) << WideToUtf8(Listing(folder));
  EXPECT_FALSE(MachineKeyExists(kProductKey));
  EXPECT_FALSE(MachineKeyExists(kUninstallKey));
}

TEST_F(DemoRoundTrip, UninstallStringAnsweredYesRemovesEverythingAndSaysSo) {
  const UninstallRun run = RunUninstaller(
      MachineString(kUninstallKey, L"UninstallString"), kCaption,
      [](const std::wstring& text) { return text.find(L"Do you want") == 0 ? IDYES : IDOK; });
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0u);
  ASSERT_EQ(run.boxTexts.size(), 2u);
  EXPECT_EQ(run.boxTexts[0], L"Do you want to remove QLM Demo and all of its components?");
  EXPECT_EQ(run.boxTexts[1], L"QLM Demo was removed from this computer.");
  ExpectRemoved(run);
}

// The language switch reaches both runs: the original's question and the copy's last box.
TEST_F(DemoRoundTrip, TheLanguageSwitchGivesBothRunsTheirTexts) {
  const UninstallRun run = RunUninstaller(
      MachineString(kUninstallKey, L"UninstallString") + L" /LANG=zh-CN", L"QLM Demo 卸载",
      [](const std::wstring& text) { return text.find(L"确定") == 0 ? IDYES : IDOK; });
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0u);
  ASSERT_EQ(run.boxTexts.size(), 2u);
  EXPECT_EQ(run.boxTexts[0], L"确定要移除 QLM Demo 及其所有组件吗？");
  EXPECT_EQ(run.boxTexts[1], L"已从此计算机移除 QLM Demo。");
  ExpectRemoved(run);
}

TEST_F(DemoRoundTrip, UninstallStringAnsweredNoChangesNothing) {
  const UninstallRun run = RunUninstaller(MachineString(kUninstallKey, L"UninstallString"),
                                          kCaption, [](const std::wstring&) { return IDNO; });
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_EQ(run.boxTexts.size(), 1u);
  EXPECT_FALSE(run.copySeen);
  ExpectNothingRemoved();
}

TEST_F(DemoRoundTrip, RunningProductIsEndedBeforeItsFilesAreDeleted) {
  ChildProcess product(L"\"" + Folder() + L"\\DemoApp.exe\"");
  ASSERT_TRUE(product.Started());
  // The product runs once its window exists.
  ASSERT_NE(product.WaitForWindow(L"QLMDemoAppWindow", 15000), nullptr);

  const UninstallRun run = RunUninstaller(MachineString(kUninstallKey, L"QuietUninstallString"),
                                          kCaption, [](const std::wstring&) { return IDOK; });
  DWORD productExitCode = 0;
  EXPECT_TRUE(product.WaitExit(10000, productExitCode));
  EXPECT_EQ(run.exitCode, 0u);
  ExpectRemoved(run);
}

TEST_F(DemoRoundTrip, SecondUninstallerIsRefusedWhileTheFirstAsks) {
  DebugCapture capture(DebugCapture::Scope::kWithChildProcesses);
  ProcessResult second;
  const UninstallRun first = RunUninstaller(
      MachineString(kUninstallKey, L"UninstallString"), kCaption, [&](const std::wstring&) {
        // The first holds the product's uninstaller object while its question is open.
        second = RunProcess(L"\"" + Uninstaller() + L"\" /UninstallSilent true", 60000);
        return IDNO;
      });
  ASSERT_TRUE(second.finished);
  EXPECT_EQ(second.exitCode, 2u);
  capture.Settle(second.pid);
  EXPECT_TRUE(
      capture.Contains("vd The uninstaller of QLM Demo is already running.\r\n", second.pid));
  EXPECT_EQ(first.exitCode, 1u);
  ExpectNothingRemoved();
}

// With the temporary folder on another volume the original cannot move next to its copy: it
// moves into a private folder on its own volume, waits for the copy's result and ends with it,
// and the copy removes everything, the moved original and its folder last.
class DemoOtherVolume : public DemoRoundTrip {
 protected:
  // Under Wine, Z:\dev\shm is a memory file system: a rename from the prefix cannot reach it.
  // False when it can (no second volume here).
  bool UseOtherVolumeForTemp() {
    CreateDirectoryW(other_.c_str(), nullptr);
    const std::wstring probe = Folder() + L"\\ReadMe.txt";
    if (MoveFileExW(probe.c_str(), (other_ + L"\\probe").c_str(), 0)) {
      MoveFileExW((other_ + L"\\probe").c_str(), probe.c_str(), 0);
      return false;
    }
    SetEnvironmentVariableW(L"TMP", other_.c_str());
    SetEnvironmentVariableW(L"TEMP", other_.c_str());
    return true;
  }
  void TearDown() override {
    // The clean-up's uninstaller runs with the case's own folder.
    for (const wchar_t* name : {L"TMP", L"TEMP"}) SetEnvironmentVariableW(name, temp_.Path().c_str());
    DemoRoundTrip::TearDown();
    RemoveTree(other_);
  }
  // Every private folder of the runs on the other volume is gone or goes at the restart.
  void ExpectPrivateFoldersGone() const {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((other_ + L"\\QLMUninstall-*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    FindClose(search);
    const std::wstring copyFolder = other_ + L"\\" + found.cFileName;
    for (int i = 0; i < 100 && !RemoveDirectoryW(copyFolder.c_str()) &&
                    !RegisteredForDeletionAtRestart(copyFolder);
         ++i) {
      Sleep(100);
    }
    EXPECT_TRUE(!FileExists(copyFolder) || RegisteredForDeletionAtRestart(copyFolder))
        << copyFolder;
  }

  const std::wstring other_ = L"Z:\\dev\\shm\\qlmuninst_" + std::to_wstring(GetCurrentProcessId());
};

TEST_F(DemoOtherVolume, TemporaryFolderOnAnotherVolumeStillRemovesEverything) {
  if (!UseOtherVolumeForTemp()) GTEST_SKIP() << "no second volume here";
  const UninstallRun run = RunUninstaller(MachineString(kUninstallKey, L"QuietUninstallString"),
                                          kCaption, [](const std::wstring&) { return IDOK; });
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.copyExitCode, 0u);
  ExpectPrivateFoldersGone();
  ExpectProductRemoved();
  // Nothing of the original's own private folder on the product's volume is left.
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(L"C:\\QLMUninstall-*", &found);
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE) << WideToUtf8(found.cFileName);
}

// A removal that fails reports it, also when the original had to leave for another volume's
// private folder: it waits for the copy's result instead of ending before the hooks run.
TEST_F(DemoOtherVolume, FailedRemovalOnAnotherVolumeEndsWithItsCode) {
  if (!UseOtherVolumeForTemp()) GTEST_SKIP() << "no second volume here";
  const std::wstring chunk = Folder() + L"\\UninstScript.luac";
  const std::string original = ReadFileBytes(chunk);
  ASSERT_TRUE(WriteFileBytes(chunk, "function QLMSE_OnInstall() error('cannot remove') end\n"));
  Reseal();
  const UninstallRun run = RunUninstaller(MachineString(kUninstallKey, L"QuietUninstallString"),
                                          kCaption, [](const std::wstring&) { return IDOK; });
  EXPECT_EQ(run.exitCode, 3u);
  EXPECT_TRUE(FileExists(Uninstaller())) << "the product can be uninstalled again";
  WriteFileBytes(chunk, original);  // for the clean-up
  Reseal();
}

struct RefusalCase {
  const char* name;
  const wchar_t* file;
  const char* content;  // nullptr: the file is deleted
  const char* product;  // as the refusal names it
  const char* reason;   // the end of the refusal's sentence
};

constexpr char kMissing[] = " is missing or damaged. Nothing was changed.\r\n";
// A changed chunk is no longer the one whose hash the uninstall entry keeps: the elevated
// uninstaller cannot tell a damaged file from one that another user changed.
constexpr char kChanged[] =
    " was not written by its installation and could have been changed by another user. "
    "Nothing was changed.\r\n";

class DemoRefusal : public DemoRoundTrip, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(DemoRefusal, DamagedChunkIsRefusedWithNothingRemoved) {
  const RefusalCase& c = GetParam();
  const std::wstring chunk = Folder() + L"\\" + c.file;
  const std::string original = ReadFileBytes(chunk);
  if (c.content) {
    ASSERT_TRUE(WriteFileBytes(chunk, c.content));
  } else {
    ASSERT_TRUE(DeleteFileW(chunk.c_str()));
  }
  DebugCapture capture(DebugCapture::Scope::kWithChildProcesses);
  const UninstallRun run = RunUninstaller(MachineString(kUninstallKey, L"QuietUninstallString"),
                                          kCaption, [](const std::wstring&) { return IDOK; });
  EXPECT_EQ(run.exitCode, 2u);
  EXPECT_FALSE(run.copySeen);
  EXPECT_TRUE(run.boxTexts.empty());
  capture.Settle();
  const std::string line = "vd " + std::string(c.product) +
                           " cannot be removed: its uninstall information " +
                           std::string(c.file, c.file + wcslen(c.file)) + c.reason;
  EXPECT_TRUE(capture.Contains(line)) << line;
  EXPECT_TRUE(FileExists(Uninstaller()));
  EXPECT_TRUE(MachineKeyExists(kProductKey));
  EXPECT_TRUE(FileExists(Folder() + L"\\DemoApp.exe"));
  WriteFileBytes(chunk, original);  // for the clean-up
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, DemoRefusal,
    ::testing::Values(
        RefusalCase{"MissingUninstallChunk", L"UninstScript.luac", nullptr, "QLM Demo", kMissing},
        RefusalCase{"TruncatedUninstallChunk", L"UninstScript.luac", "\x1bLua\x52", "QLM Demo",
                    kChanged},
        RefusalCase{"DamagedConfigChunk", L"Global_var.luac", "global_ = = 1", "the product",
                    kChanged}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST_F(DemoRoundTrip, ScriptErrorEndsWithItsCodeAndPutsTheUninstallerBack) {
  const std::wstring chunk = Folder() + L"\\UninstScript.luac";
  const std::string original = ReadFileBytes(chunk);
  ASSERT_TRUE(WriteFileBytes(chunk, "function QLMSE_OnInstall() error('cannot remove') end\n"));
  Reseal();
  const UninstallRun run = RunUninstaller(MachineString(kUninstallKey, L"QuietUninstallString"),
                                          kCaption, [](const std::wstring&) { return IDOK; });
  EXPECT_EQ(run.exitCode, 3u);
  EXPECT_EQ(run.copyExitCode, 3u);
  EXPECT_TRUE(run.boxTexts.empty()) << "silent: the script error goes to the debugger output";
  EXPECT_TRUE(FileExists(Uninstaller())) << "the product can be uninstalled again";
  ExpectTemporaryFilesGone(run);
  WriteFileBytes(chunk, original);  // for the clean-up
  Reseal();
}

// The switches that deployment tools type for an uninstaller: no box on any of them, the
// log file they name written by both of the uninstaller's processes, and 3010 when a file of
// the product is in use (held by this process, without delete sharing) and so waits for the
// next restart.
struct UninstallSwitchCase {
  const char* name;
  const wchar_t* switches;
  bool holdFile;
  DWORD code;
};

class DemoUninstallSwitches : public DemoRoundTrip,
                              public ::testing::WithParamInterface<UninstallSwitchCase> {};

TEST_P(DemoUninstallSwitches, RemoveWithoutABoxAndSayWhatIsLeft) {
  const UninstallSwitchCase& c = GetParam();
  const std::wstring held = Folder() + L"\\ReadMe.txt";
  UniqueHandle hold(c.holdFile ? CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                             OPEN_EXISTING, 0, nullptr)
                               : nullptr);
  ASSERT_EQ(static_cast<bool>(hold), c.holdFile);
  const std::wstring log = temp_ / L"uninstall.log";
  const UninstallRun run =
      RunUninstaller(L"\"" + Uninstaller() + L"\" " + c.switches + L" /LOG=\"" + log + L"\"",
                     kCaption, [](const std::wstring&) { return IDOK; });
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, c.code);
  EXPECT_EQ(run.copyExitCode, c.code);
  EXPECT_TRUE(run.boxTexts.empty());
  const std::string written = ReadFileBytes(log);
  EXPECT_NE(written.find("/UninstallFrom"), std::string::npos) << "the copy's lines: " << written;
  EXPECT_NE(written.find("exit code " + std::to_string(c.code)), std::string::npos) << written;
  if (c.holdFile) {
    EXPECT_FALSE(MachineKeyExists(kUninstallKey));
    EXPECT_FALSE(FileExists(Folder() + L"\\DemoApp.exe"));
    EXPECT_TRUE(FileExists(held)) << "a file in use stays until the restart";
  } else {
    ExpectRemoved(run);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Switches, DemoUninstallSwitches,
    ::testing::Values(UninstallSwitchCase{"VerySilent", L"/VERYSILENT", false, 0},
                      UninstallSwitchCase{"BoxesTakeTheirDefaults", L"/SUPPRESSMSGBOXES", false, 0},
                      UninstallSwitchCase{"AFileInUseAsksForARestart",
                                          L"/VERYSILENT /SUPPRESSMSGBOXES", true, 3010}),
    [](const ::testing::TestParamInfo<UninstallSwitchCase>& info) { return info.param.name; });

}  // namespace
