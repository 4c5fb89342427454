// The starter product's life on a machine, through its real installers and uninstaller: an
// installation that fails at any step, or is killed, leaves the machine as it was; an upgrade
// leaves exactly the new version and the user's files; an older version is refused; and the
// elevated uninstaller touches nothing outside the product, whatever its record says.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "debugcapture.h"
#include "hosttexts.h"
#include "machinesnapshot.h"
#include "scopeguard.h"
#include "sha256.h"
#include "stringconv.h"
#include "testsupport.h"

namespace {

constexpr wchar_t kUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\My Product";
constexpr wchar_t kVendorKey[] = L"Software\\My Company";
constexpr wchar_t kProductKey[] = L"Software\\My Company\\My Product";
constexpr DWORD kDowngradeRefused = 1638;

// A text of the starter's installer, which speaks English (global_language).
std::wstring StarterText(const char* key) {
  SetHostLanguage(L"en-US");
  return HostText(key);
}

std::wstring ShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

std::wstring ProductFolder() {
  wchar_t folder[MAX_PATH] = {};
  ExpandEnvironmentStringsW(L"%ProgramFiles%\\My Product", folder, MAX_PATH);
  return folder;
}
std::wstring MenuShortcut() { return ShellFolder(CSIDL_COMMON_PROGRAMS) + L"\\My Product.lnk"; }
std::wstring DesktopShortcut() {
  return ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\My Product.lnk";
}

std::wstring MachineString(const wchar_t* key, const wchar_t* value) {
  wchar_t data[2048] = {};
  DWORD size = sizeof(data);
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key, value, RRF_RT_REG_SZ, nullptr, data, &size) !=
      ERROR_SUCCESS) {
    return std::wstring();
  }
  return data;
}

bool MachineKeyExists(const std::wstring& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(handle);
  return true;
}

void SetMachineString(const std::wstring& key, const wchar_t* value, const std::wstring& data) {
  RegSetKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), value, REG_SZ, data.c_str(),
                  static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
}

// The hashes of what an elevated uninstaller runs and obeys in `folder`, as an uninstall entry
// keeps them.
std::wstring Integrity(const std::wstring& folder) {
  std::wstring integrity;
  for (const wchar_t* name :
       {L"Uninstall.rec", L"Global_var.luac", L"UninstScript.luac", L"Uninstall.exe"}) {
    const std::string bytes = ReadFileBytes(folder + L"\\" + name);
    if (!integrity.empty()) integrity += L"|";
    integrity += std::wstring(name) + L":" + Sha256Hex(bytes.data(), bytes.size());
  }
  return integrity;
}

// Sets environment variables for the programs this process starts, and clears them again.
class Environment {
 public:
  Environment() = default;
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;
  ~Environment() {
    for (const std::wstring& name : names_) SetEnvironmentVariableW(name.c_str(), nullptr);
  }
  Environment& Set(const std::wstring& name, const std::wstring& value) {
    SetEnvironmentVariableW(name.c_str(), value.c_str());
    names_.push_back(name);
    return *this;
  }

 private:
  std::vector<std::wstring> names_;
};

std::wstring Installer(const wchar_t* name) { return L"\"" + BinFolder() + name + L".exe\""; }

// Runs an installer silently and returns its exit code (~0u when it did not end in time).
DWORD Install(const wchar_t* name, const std::wstring& switches = L"/InstallSlience true") {
  const ProcessResult run = RunProcess(Installer(name) + L" " + switches, 300000);
  return run.finished ? run.exitCode : ~0u;
}

// The entries of a record (its lines after the header).
std::vector<std::wstring> RecordLines(const std::wstring& folder) {
  const std::string bytes = ReadFileBytes(folder + L"\\Uninstall.rec");
  std::vector<std::wstring> lines;
  if (bytes.size() < 2) return lines;
  const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data() + 2),
                          (bytes.size() - 2) / 2);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(L"\r\n", start);
    if (end == std::wstring::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  if (!lines.empty()) lines.erase(lines.begin());
  return lines;
}

// Writes `folder`\Uninstall.rec with the header and `lines` (each ending with "\r\n").
bool WriteRecord(const std::wstring& folder, const std::wstring& lines) {
  const std::wstring text = L"\xFEFFQLMSetup record 1\r\n" + lines;
  return WriteFileBytes(
      folder + L"\\Uninstall.rec",
      std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)));
}

// A folder that a user made before anybody installed there, with a record naming a file
// outside it (`sentinel`, which exists); both go when the test ends.
class PlantedFolder {
 public:
  PlantedFolder(std::wstring folder, std::wstring sentinelFolder)
      : folder_(std::move(folder)), sentinelFolder_(std::move(sentinelFolder)) {
    Remove();
    CreateDirectoryW(folder_.c_str(), nullptr);
    CreateDirectoryW(sentinelFolder_.c_str(), nullptr);
    planted_ = WriteFileBytes(Sentinel(), "stays") &&
               WriteRecord(folder_, L"file\t" + Sentinel() + L"\r\n");
  }
  ~PlantedFolder() { Remove(); }
  bool Planted() const { return planted_; }
  const std::wstring& Folder() const { return folder_; }
  std::wstring Sentinel() const { return sentinelFolder_ + L"\\victim.dll"; }

 private:
  void Remove() {
    RemoveTree(folder_);
    RemoveTree(sentinelFolder_);
  }
  std::wstring folder_;
  std::wstring sentinelFolder_;
  bool planted_ = false;
};

void Uninstall() {
  const std::wstring quiet = MachineString(kUninstallKey, L"QuietUninstallString");
  if (!quiet.empty()) RunProcess(quiet, 300000);
}

// What a machine without the product looks like again.
void RemoveProduct() {
  Uninstall();
  RemoveTree(ProductFolder());
  DeleteFileW(MenuShortcut().c_str());
  DeleteFileW(DesktopShortcut().c_str());
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, kVendorKey);
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, kUninstallKey);
}

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override { RemoveProduct(); }
  void TearDown() override { RemoveProduct(); }

  // The product's folder and shortcuts, its keys and the journal's traces.
  static SnapshotScope Scope(std::vector<std::wstring> folders = {}) {
    SnapshotScope scope;
    scope.folders = std::move(folders);
    scope.folders.push_back(ProductFolder());
    scope.files = {MenuShortcut(), DesktopShortcut()};
    scope.machineKeys = {kVendorKey, kUninstallKey};
    return scope;
  }
  // For a comparison with another installation made later: shortcuts by presence (their bytes
  // carry times), the deletions at the next restart left out (the uninstalls in between add
  // their temporary copies).
  static SnapshotScope AfterInstallationScope() {
    SnapshotScope scope = Scope();
    scope.shortcutPresenceOnly = true;
    scope.restartDeletions = false;
    return scope;
  }
  // The machine after a clean installation of `installer`; the product is removed again
  // afterwards.
  static MachineSnapshot CleanInstallation(const wchar_t* installer) {
    EXPECT_EQ(Install(installer), 0u);
    MachineSnapshot snapshot = TakeSnapshot(AfterInstallationScope());
    RemoveProduct();
    return snapshot;
  }
};

// ---------------------------------------------------------------------------------------
// Failures: the machine byte for byte as before.

struct FailureCase {
  const char* name;
  const wchar_t* failAt;  // QLM_FAIL_AT; null: Abort at the deletion prompt
  bool olderInstalled;    // 1.0 is installed, with a file of the user's in its folder
};

class FailedInstallation : public Lifecycle, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedInstallation, LeavesTheMachineAsItWas) {
  const FailureCase& c = GetParam();
  if (c.olderInstalled) {
    ASSERT_EQ(Install(L"qlm_starter_1_0"), 0u);
    ASSERT_TRUE(WriteFileBytes(ProductFolder() + L"\\mine.txt", "the user's"));
  }
  const MachineSnapshot before = TakeSnapshot(Scope());

  TempFolder temp(L"qlmlife");
  const std::wstring locked = temp / L"locked.txt";
  ASSERT_TRUE(WriteFileBytes(locked, "locked"));
  UniqueHandle hold(
      CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  DWORD code = 0;
  if (c.failAt) {
    MessageBoxAnswerer errorBox(StarterText("script_error.caption"), IDOK);
    Environment environment;
    environment.Set(L"QLM_FAIL_AT", c.failAt);
    code = Install(L"qlm_starter_1_1");
    EXPECT_TRUE(errorBox.Wait(5000));
    EXPECT_NE(errorBox.LastText().find(L"injected failure after"), std::wstring::npos);
    EXPECT_EQ(code, 4u);
  } else {
    MessageBoxAnswerer prompt(StarterText("delete.caption"), IDABORT);
    Environment environment;
    environment.Set(L"QLM_ABORT_FILE", locked);
    code = Install(L"qlm_starter_1_1");
    EXPECT_TRUE(prompt.Wait(5000)) << "the deletion prompt was shown";
    EXPECT_EQ(code, 5u);
  }
  const MachineSnapshot after = TakeSnapshot(Scope());
  EXPECT_EQ(before, after) << before.DifferencesTo(after);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FailedInstallation,
    ::testing::Values(FailureCase{"AfterTheExtraction", L"Extract#1", false},
                      FailureCase{"AfterTheRegistryWrites", L"RegWrite#2", false},
                      FailureCase{"AfterTheShortcuts", L"CreateShortcut#2", false},
                      FailureCase{"AfterTheRegistration", L"RegisterProduct#1", false},
                      FailureCase{"InBeforeComplete", L"BeforeComplete", false},
                      FailureCase{"AbortAtTheDeletionPrompt", nullptr, false},
                      FailureCase{"OverOlderAfterTheExtraction", L"Extract#1", true},
                      FailureCase{"OverOlderAfterTheRegistryWrites", L"RegWrite#2", true},
                      FailureCase{"OverOlderAfterTheShortcuts", L"CreateShortcut#2", true},
                      FailureCase{"OverOlderAfterTheRegistration", L"RegisterProduct#1", true},
                      FailureCase{"OverOlderInBeforeComplete", L"BeforeComplete", true},
                      FailureCase{"OverOlderAbortAtTheDeletionPrompt", nullptr, true}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------
// Killed halfway: the next run undoes what the killed one did, then installs.

// Starts `installer` and kills it (as a task kill or a power cut would end it) once `ready`
// holds, polled for at most a minute; false when it never held.
bool KillWhen(const wchar_t* installer, const std::function<bool()>& ready) {
  ChildProcess run(Installer(installer) + L" /InstallSlience true");
  for (int i = 0; i < 1200 && !ready(); ++i) Sleep(50);
  if (!ready()) return false;
  // The child is ended by the destructor, which terminates a process that still runs.
  return true;
}

// Starts `installer` with the harness waiting at `step` (QLM_HANG_AT) and kills it there.
bool KilledAt(const wchar_t* installer, const wchar_t* step) {
  TempFolder temp(L"qlmlife");
  const std::wstring mark = temp / L"hang.txt";
  Environment environment;
  environment.Set(L"QLM_HANG_AT", step).Set(L"QLM_HANG_MARK", mark);
  const bool killed = KillWhen(installer, [&] { return FileExists(mark); });
  Sleep(500);
  return killed;
}

bool JournalLeft() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\QLMInstaller\\Rollback", 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return false;
  }
  DWORD values = 0;
  RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                   nullptr, nullptr, nullptr);
  RegCloseKey(key);
  return values != 0;
}

TEST_F(Lifecycle, KilledDuringAHookTheNextRunUndoesItThenInstalls) {
  const MachineSnapshot clean = CleanInstallation(L"qlm_starter_1_1");
  ASSERT_TRUE(KilledAt(L"qlm_starter_1_1", L"RegisterProduct#1"));
  ASSERT_TRUE(MachineKeyExists(kUninstallKey)) << "the killed run had registered the product";
  EXPECT_TRUE(JournalLeft());
  ASSERT_EQ(Install(L"qlm_starter_1_1"), 0u);
  const MachineSnapshot after = TakeSnapshot(AfterInstallationScope());
  EXPECT_EQ(clean, after) << clean.DifferencesTo(after);
}

// The uninstaller that the killed run had written is started instead of an installer: it undoes
// the interrupted installation before it reads anything, and there is nothing left to remove.
TEST_F(Lifecycle, KilledInstallationIsUndoneByTheUninstallerItWrote) {
  SnapshotScope scope = Scope();
  scope.restartDeletions = false;
  const MachineSnapshot before = TakeSnapshot(scope);
  ASSERT_TRUE(KilledAt(L"qlm_starter_1_1", L"RegisterProduct#1"));
  const std::wstring uninstaller = ProductFolder() + L"\\Uninstall.exe";
  ASSERT_TRUE(FileExists(uninstaller));
  const ProcessResult run = RunProcess(L"\"" + uninstaller + L"\" /UninstallSilent true", 120000);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_FALSE(JournalLeft());
  // The running uninstaller's own file (the killed run had written it) goes at the next
  // restart, with the folder; everything else is as before.
  MachineSnapshot after = TakeSnapshot(scope);
  for (auto it = after.items.begin(); it != after.items.end();) {
    const bool waiting = it->first == ProductFolder() ||
                         it->first.rfind(ProductFolder() + L"\\Uninstall.exe", 0) == 0;
    it = waiting ? after.items.erase(it) : std::next(it);
  }
  EXPECT_EQ(before, after) << before.DifferencesTo(after);
}

TEST_F(Lifecycle, KilledDuringTheExtractionTheNextRunUndoesItThenInstalls) {
  const MachineSnapshot clean = CleanInstallation(L"qlm_starter_big");
  // Killed once 20 of the payload's 400 files are written, in the middle of the extraction.
  ASSERT_TRUE(KilledAt(L"qlm_starter_big", L"file#20"));
  EXPECT_TRUE(FileExists(ProductFolder() + L"\\Data")) << "the killed run was extracting";
  EXPECT_TRUE(JournalLeft());
  ASSERT_EQ(Install(L"qlm_starter_big"), 0u);
  const MachineSnapshot after = TakeSnapshot(AfterInstallationScope());
  EXPECT_EQ(clean, after) << clean.DifferencesTo(after);
}

// ---------------------------------------------------------------------------------------
// Upgrades, repairs and downgrades.

TEST_F(Lifecycle, UpgradeLeavesExactlyTheNewVersionAndTheUsersFiles) {
  const MachineSnapshot clean = CleanInstallation(L"qlm_starter_1_1");
  ASSERT_EQ(Install(L"qlm_starter_1_0"), 0u);
  ASSERT_TRUE(FileExists(ProductFolder() + L"\\Notes\\OldNotes.txt"));
  ASSERT_TRUE(WriteFileBytes(ProductFolder() + L"\\mine.txt", "the user's"));

  ASSERT_EQ(Install(L"qlm_starter_1_1"), 0u);
  EXPECT_EQ(MachineString(kUninstallKey, L"DisplayVersion"), L"1.1.0");
  EXPECT_EQ(MachineString(kProductKey, L"Version"), L"1.1.0");
  EXPECT_FALSE(FileExists(ProductFolder() + L"\\Notes")) << "what 1.1 no longer ships goes";
  EXPECT_EQ(ReadFileBytes(ProductFolder() + L"\\mine.txt"), "the user's");
  const std::vector<std::wstring> lines = RecordLines(ProductFolder());
  EXPECT_EQ(std::set<std::wstring>(lines.begin(), lines.end()).size(), lines.size())
      << "the record names each item once";

  MachineSnapshot after = TakeSnapshot(AfterInstallationScope());
  after.items.erase(ProductFolder() + L"\\mine.txt");
  EXPECT_EQ(clean, after) << clean.DifferencesTo(after);
}

TEST_F(Lifecycle, TheSameVersionAgainIsARepair) {
  ASSERT_EQ(Install(L"qlm_starter_1_1"), 0u);
  const std::vector<std::wstring> first = RecordLines(ProductFolder());
  DeleteFileW((ProductFolder() + L"\\ReadMe.txt").c_str());
  ASSERT_EQ(Install(L"qlm_starter_1_1"), 0u);
  EXPECT_TRUE(FileExists(ProductFolder() + L"\\ReadMe.txt"))
      << "a repair puts back what is missing";
  EXPECT_EQ(RecordLines(ProductFolder()), first);
}

TEST_F(Lifecycle, AnOlderVersionIsRefusedBeforeAnythingIsWritten) {
  ASSERT_EQ(Install(L"qlm_starter_1_1"), 0u);
  const MachineSnapshot before = TakeSnapshot(Scope());
  EXPECT_EQ(Install(L"qlm_starter_0_9"), kDowngradeRefused);
  {
    // The window road says why, in a box like the other refusals.
    MessageBoxAnswerer box(StarterText("upgrade.downgrade.caption"), IDOK);
    EXPECT_EQ(Install(L"qlm_starter_0_9", L""), kDowngradeRefused);
    EXPECT_TRUE(box.Wait(5000)) << "the refusal was shown";
    EXPECT_NE(box.LastText().find(L"1.1.0"), std::wstring::npos) << WideToUtf8(box.LastText());
  }
  const MachineSnapshot after = TakeSnapshot(Scope());
  EXPECT_EQ(before, after) << before.DifferencesTo(after);
}

// A program of the product runs while the product is installed again: a running program can
// be renamed but not deleted, so the new one takes its place, the old one waits for the next
// restart, and the exit code says that the machine must restart.
TEST_F(Lifecycle, ReplacingARunningProgramAsksForARestart) {
  ASSERT_EQ(Install(L"qlm_starter_1_1"), 0u);
  const std::wstring program = ProductFolder() + L"\\Monitor.exe";
  const std::string bytes = ReadFileBytes(program);
  ChildProcess monitor(L"\"" + program + L"\"");
  ASSERT_NE(monitor.WaitForWindow(L"QlmTestWindow"), nullptr);
  EXPECT_EQ(Install(L"qlm_starter_1_1", L"/VERYSILENT /SUPPRESSMSGBOXES /NORESTART"), 3010u);
  EXPECT_EQ(ReadFileBytes(program), bytes) << "the product's program is in place";
  DWORD code = 0;
  EXPECT_FALSE(monitor.WaitExit(0, code)) << "the running program was left running";
  bool waiting = false;
  for (const auto& item : TakeSnapshot(SnapshotScope{}).items) {
    waiting = waiting || item.first.find(L"QLMRollback-") != std::wstring::npos;
  }
  EXPECT_TRUE(waiting) << "the old program is deleted at the next restart";
}

// global_allow_downgrade lets the older version in; it replaces the newer one as an upgrade
// would: what only the newer version shipped goes.
TEST_F(Lifecycle, AnAllowedDowngradeReplacesTheNewerVersion) {
  ASSERT_EQ(Install(L"qlm_starter_1_1"), 0u);
  ASSERT_TRUE(FileExists(ProductFolder() + L"\\Monitor.exe"));
  ASSERT_EQ(Install(L"qlm_starter_0_9_allowed"), 0u);
  EXPECT_EQ(MachineString(kUninstallKey, L"DisplayVersion"), L"0.9.0");
  EXPECT_FALSE(FileExists(ProductFolder() + L"\\Monitor.exe")) << "only 1.1 shipped it";
  EXPECT_TRUE(FileExists(ProductFolder() + L"\\Notes\\OldNotes.txt"));
}

// A product installed in another folder than the proposed one: the next version installs
// there; one that the command line sends to a third folder moves it, taking the old folder's
// files of the product away and leaving the user's.
TEST_F(Lifecycle, AnUpgradeStaysWhereTheProductIsOrMovesItWhole) {
  const std::wstring elsewhere = L"C:\\QLMElsewhere\\My Product";
  const std::wstring moved = L"C:\\QLMMoved\\My Product";
  auto remove = MakeScopeGuard([] {
    RemoveTree(L"C:\\QLMElsewhere");
    RemoveTree(L"C:\\QLMMoved");
  });
  ASSERT_EQ(Install(L"qlm_starter_1_0", L"/VERYSILENT /DIR=\"" + elsewhere + L"\""), 0u);
  ASSERT_TRUE(WriteFileBytes(elsewhere + L"\\mine.txt", "the user's"));

  ASSERT_EQ(Install(L"qlm_starter_1_1", L"/VERYSILENT"), 0u);
  EXPECT_EQ(MachineString(kUninstallKey, L"InstallLocation"), elsewhere);
  EXPECT_TRUE(FileExists(elsewhere + L"\\Monitor.exe"));
  EXPECT_FALSE(FileExists(elsewhere + L"\\Notes"));
  EXPECT_FALSE(FileExists(ProductFolder())) << "no second copy in the proposed folder";

  ASSERT_EQ(Install(L"qlm_starter_1_1", L"/VERYSILENT /DIR=\"" + moved + L"\""), 0u);
  EXPECT_EQ(MachineString(kUninstallKey, L"InstallLocation"), moved);
  EXPECT_TRUE(FileExists(moved + L"\\Monitor.exe"));
  SnapshotScope left;
  left.folders = {L"C:\\QLMElsewhere"};
  left.restartDeletions = false;
  MachineSnapshot old = TakeSnapshot(left);
  size_t items = 0;
  for (const auto& item : old.items) items += item.first.rfind(L"C:\\QLMElsewhere", 0) == 0 ? 1 : 0;
  EXPECT_EQ(old.items[elsewhere + L"\\mine.txt"], Sha256Hex("the user's", 10));
  EXPECT_EQ(items, 3u) << "the old folders and the user's file, nothing of the product";
}

// ---------------------------------------------------------------------------------------
// What the uninstaller obeys.

// A second installation of the product in another folder, registered under an entry of its
// own (which keeps its hashes for the elevated uninstaller), while the product's entry names
// the first: its uninstaller removes what lies in its folder and nothing of the registered
// installation (its entry, its key, its shortcuts).
TEST_F(Lifecycle, AnUninstallerOfAnotherFolderLeavesTheRegisteredInstallationAlone) {
  ASSERT_EQ(Install(L"qlm_starter_1_1"), 0u);
  const std::wstring copy = L"C:\\QLMLifecycleCopy\\My Product";
  RemoveTree(L"C:\\QLMLifecycleCopy");
  auto removeCopy = MakeScopeGuard([] {
    RemoveTree(L"C:\\QLMLifecycleCopy");
    RegDeleteTreeW(HKEY_LOCAL_MACHINE,
                   L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\My Product Copy");
  });
  ASSERT_EQ(SHCreateDirectoryExW(nullptr, copy.c_str(), nullptr), ERROR_SUCCESS);
  for (const wchar_t* name :
       {L"ReadMe.txt", L"Uninstall.exe", L"Global_var.luac", L"UninstScript.luac"}) {
    ASSERT_TRUE(
        CopyFileW((ProductFolder() + L"\\" + name).c_str(), (copy + L"\\" + name).c_str(), FALSE));
  }
  // Its record names its own files, and the product's shortcuts and keys as the original's does.
  std::wstring record;
  for (std::wstring line : RecordLines(ProductFolder())) {
    const std::wstring from = ProductFolder();
    for (size_t at = line.find(from); at != std::wstring::npos;
         at = line.find(from, at + copy.size())) {
      line.replace(at, from.size(), copy);
    }
    record += line + L"\r\n";
  }
  ASSERT_TRUE(WriteRecord(copy, record));
  const std::wstring copyEntry =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\My Product Copy";
  SetMachineString(copyEntry, L"InstallLocation", copy);
  SetMachineString(copyEntry, L"QLMSetupIntegrity", Integrity(copy));
  SnapshotScope scope = Scope();
  scope.restartDeletions = false;
  const MachineSnapshot registered = TakeSnapshot(scope);

  const ProcessResult run =
      RunProcess(L"\"" + copy + L"\\Uninstall.exe\" /UninstallSilent true", 300000);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_FALSE(FileExists(copy)) << "its own folder is removed";
  const MachineSnapshot after = TakeSnapshot(scope);
  EXPECT_EQ(registered, after) << registered.DifferencesTo(after);
}

// A record that the uninstall entry's hashes vouch for (an administrator's own, or one with a
// fault) still makes the uninstall remove nothing outside the product: a table of spellings
// that lead outside, each with something there that must stay.
TEST_F(Lifecycle, WhateverTheRecordSaysNothingOutsideTheProductIsTouched) {
  ASSERT_EQ(Install(L"qlm_starter_1_1"), 0u);
  const std::wstring sentinels = L"C:\\QLMSentinel";
  RemoveTree(sentinels);
  auto removeSentinels = MakeScopeGuard([&] {
    RemoveTree(sentinels);
    RemoveTree(ProductFolder() + L" Data");
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\QLMSentinel");
  });
  ASSERT_EQ(SHCreateDirectoryExW(nullptr, (sentinels + L"\\Config.Msi").c_str(), nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(SHCreateDirectoryExW(nullptr, (ProductFolder() + L" Data").c_str(), nullptr),
            ERROR_SUCCESS);
  const std::wstring product = ProductFolder();
  const std::wstring shortName = [&] {
    wchar_t buffer[MAX_PATH] = {};
    GetShortPathNameW(sentinels.c_str(), buffer, MAX_PATH);
    return std::wstring(buffer);
  }();
  const struct {
    std::wstring entry;     // the record's line
    std::wstring sentinel;  // a file or folder that must stay ("" for registry cases)
  } cases[] = {
      {L"file\t" + sentinels + L"\\x.dll", sentinels + L"\\x.dll"},
      {L"file\t\\\\?\\" + sentinels + L"\\question.txt", sentinels + L"\\question.txt"},
      {L"file\t\\\\.\\" + sentinels + L"\\dot.txt", sentinels + L"\\dot.txt"},
      {L"file\tC:/QLMSentinel/slash.txt", sentinels + L"\\slash.txt"},
      {L"file\t" + product + L"\\..\\..\\QLMSentinel\\up.txt", sentinels + L"\\up.txt"},
      {L"file\t" + product + L" Data\\sibling.txt", product + L" Data\\sibling.txt"},
      {L"file\t" + shortName + L"\\short.txt", sentinels + L"\\short.txt"},
      {L"file\t" + product + L"\\keep.txt:stream", product + L"\\keep.txt"},
      {L"file\t" + sentinels + L"\\inuse.txt", sentinels + L"\\inuse.txt"},
      {L"dir\t" + sentinels + L"\\Config.Msi", sentinels + L"\\Config.Msi"},
      {L"value\tHKLM\tSoftware\\QLMSentinel\tUserinit", L""},
      {L"key\tHKLM\tSoftware\\QLMSentinel\\Empty", L""},
  };
  for (const auto& c : cases) {
    if (!c.sentinel.empty() && !FileExists(c.sentinel) &&
        c.sentinel.find(L"Config.Msi") == std::wstring::npos) {
      ASSERT_TRUE(WriteFileBytes(c.sentinel, "stays")) << WideToUtf8(c.sentinel);
    }
  }
  SetMachineString(L"Software\\QLMSentinel", L"Userinit", L"userinit.exe");
  HKEY empty = nullptr;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\QLMSentinel\\Empty", 0, nullptr, 0, KEY_READ,
                  nullptr, &empty, nullptr);
  RegCloseKey(empty);

  // The tampered lines come first, so the removal, going backwards, meets them last.
  std::wstring record;
  for (const auto& c : cases) record += c.entry + L"\r\n";
  for (const std::wstring& line : RecordLines(product)) record += line + L"\r\n";
  ASSERT_TRUE(WriteRecord(product, record));
  SetMachineString(kUninstallKey, L"QLMSetupIntegrity", Integrity(product));
  SnapshotScope outsideScope{{sentinels, product + L" Data"}, {}, {L"Software\\QLMSentinel"}};
  outsideScope.restartDeletions = false;
  const MachineSnapshot outside = TakeSnapshot(outsideScope);
  // A file outside that is in use is never left for the next restart either.
  UniqueHandle inUse(CreateFileW((sentinels + L"\\inuse.txt").c_str(), GENERIC_READ, 0, nullptr,
                                 OPEN_EXISTING, 0, nullptr));

  Uninstall();
  inUse.Reset();
  // The product itself is removed; its folder stays with the file of the user's.
  MachineSnapshot productLeft = TakeSnapshot(SnapshotScope{{product}, {}, {}});
  EXPECT_EQ(productLeft.items[product + L"\\keep.txt"], Sha256Hex("stays", 5));
  size_t left = 0;
  for (const auto& item : productLeft.items) left += item.first.rfind(product, 0) == 0 ? 1 : 0;
  EXPECT_EQ(left, 2u) << "the folder and the user's file, nothing else";
  EXPECT_FALSE(MachineKeyExists(kUninstallKey));
  const MachineSnapshot after = TakeSnapshot(outsideScope);
  EXPECT_EQ(outside, after) << outside.DifferencesTo(after);
  for (const auto& item : TakeSnapshot(SnapshotScope{}).items) {
    EXPECT_EQ(item.first.find(L"QLMSentinel"), std::wstring::npos) << WideToUtf8(item.first);
  }
  for (const auto& c : cases) {
    if (!c.sentinel.empty() && c.sentinel.find(L"keep.txt") == std::wstring::npos) {
      EXPECT_TRUE(FileExists(c.sentinel)) << WideToUtf8(c.entry);
    }
  }
  EXPECT_EQ(MachineString(L"Software\\QLMSentinel", L"Userinit"), L"userinit.exe");
  EXPECT_TRUE(MachineKeyExists(L"Software\\QLMSentinel\\Empty"));
}

// A folder that a user made and filled before anybody installed there: a record naming a file
// outside, the two chunks and an uninstaller. The elevated uninstaller started there finds no
// entry vouching for them and cannot show that only administrators wrote them: it refuses.
TEST_F(Lifecycle, PlantedRecordAndChunksAreRefused) {
  ASSERT_EQ(Install(L"qlm_starter_1_1"), 0u);
  const PlantedFolder folder(L"C:\\QLMPlanted", L"C:\\QLMSentinelPlanted");
  ASSERT_TRUE(folder.Planted());
  const std::wstring& planted = folder.Folder();
  const std::wstring sentinel = folder.Sentinel();
  for (const wchar_t* name : {L"Uninstall.exe", L"Global_var.luac", L"UninstScript.luac"}) {
    ASSERT_TRUE(CopyFileW((ProductFolder() + L"\\" + name).c_str(),
                          (planted + L"\\" + name).c_str(), FALSE));
  }
  const ProcessResult run =
      RunProcess(L"\"" + planted + L"\\Uninstall.exe\" /UninstallSilent true", 120000);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 2u) << "refused";
  EXPECT_TRUE(FileExists(sentinel));
  EXPECT_TRUE(FileExists(planted + L"\\Uninstall.rec"));
  EXPECT_TRUE(FileExists(ProductFolder() + L"\\Uninstall.exe")) << "the product stays installed";
}

// A folder that a user made before the installation, with a record naming a file outside: the
// installation chosen there (/DIR=) writes a new record without that entry and never obeys
// the planted one, the folder gets the administrators' access list, and the uninstall that
// follows leaves the file alone.
TEST_F(Lifecycle, APlantedRecordInTheChosenFolderIsNeverObeyed) {
  const PlantedFolder planted(L"C:\\QLMUserMade", L"C:\\QLMSentinelChosen");
  ASSERT_TRUE(planted.Planted());
  const std::wstring& folder = planted.Folder();
  const std::wstring sentinel = planted.Sentinel();
  {
    DebugCapture capture(DebugCapture::Scope::kWithChildProcesses);
    ASSERT_EQ(
        Install(L"qlm_starter_1_1", L"/VERYSILENT /SUPPRESSMSGBOXES /DIR=\"" + folder + L"\""), 0u);
    capture.Settle();
    EXPECT_TRUE(capture.Contains("vd qlmsetup: " + WideToUtf8(folder) +
                                 " is for administrators to change\r\n"))
        << "a folder outside the program-files folders gets an access list of its own";
  }
  EXPECT_TRUE(FileExists(sentinel));
  for (const std::wstring& line : RecordLines(folder)) {
    EXPECT_EQ(line.find(L"QLMSentinel"), std::wstring::npos) << WideToUtf8(line);
  }
  Uninstall();
  EXPECT_TRUE(FileExists(sentinel));
  EXPECT_FALSE(FileExists(folder + L"\\Uninstall.exe")) << "the product itself was removed";
}

}  // namespace
