#include "installjournal.h"

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <functional>
#include <cwctype>

#include "debugoutput.h"
#include "elevation.h"
#include "journalstore.h"
#include "journalundo.h"
#include "privatefolder.h"
#include "registrystate.h"

namespace {

std::wstring Identity(const std::wstring& text) {
  std::wstring lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  while (lower.size() > 3 && (lower.back() == L'\\' || lower.back() == L'/')) lower.pop_back();
  return lower;
}

std::wstring ParentOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Attributes of the item itself (a link's own, not its target's).
DWORD ItemAttributes(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }

bool IsFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::wstring VolumeOf(const std::wstring& path) {
  wchar_t volume[MAX_PATH] = {};
  if (!GetVolumePathNameW(path.c_str(), volume, MAX_PATH)) return std::wstring();
  return volume;
}

std::wstring SecurityText(const std::wstring& path) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return std::wstring();
  }
  wchar_t* text = nullptr;
  const bool converted = ConvertSecurityDescriptorToStringSecurityDescriptorW(
      descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr);
  LocalFree(descriptor);
  if (!converted) return std::wstring();
  std::wstring result = text;
  LocalFree(text);
  return result;
}

// The journal file's entries; false when it is no journal.
bool ReadJournal(HANDLE file, std::vector<JournalEntry>& entries) {
  std::string text;
  char buffer[65536];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read != 0) {
    text.append(buffer, read);
  }
  size_t start = 0;
  bool header = true;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    // A last line without its line feed was being written when the process ended: the change
    // it names was not made yet.
    if (end == std::string::npos) break;
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (header) {
      if (line != kJournalHeader) return false;
      header = false;
      continue;
    }
    JournalEntry entry;
    if (!ParseJournalLine(line, entry)) {
      DebugLine(L"journal: a line that is no entry ends the journal\r\n");
      break;
    }
    entries.push_back(entry);
  }
  return !header;
}

bool IsCommitted(const std::vector<JournalEntry>& entries) {
  return std::any_of(entries.begin(), entries.end(),
                     [](const JournalEntry& e) { return e.kind == JournalKind::kCommitted; });
}

void DiscardBackups(const std::vector<JournalEntry>& entries) {
  for (const JournalEntry& entry : entries) {
    if (entry.kind != JournalKind::kBackupFolder) DiscardJournalBackup(entry);
  }
  for (const JournalEntry& entry : entries) {
    if (entry.kind == JournalKind::kBackupFolder) DiscardJournalBackup(entry);
  }
}

// The journal file goes, and the folder with it. After a commit, backups still in use go at
// the next restart with their folder; after undoing, a backup that could not be put back
// stays where it is, named in the debug output.
void RemoveJournalFolder(const std::wstring& folder, bool committed) {
  DeleteFileW((folder + L"\\" + kJournalFileName).c_str());
  if (RemoveDirectoryW(folder.c_str())) return;
  if (committed) {
    MoveFileExW(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  } else {
    DebugLine(L"journal: %s keeps what could not be put back\r\n", folder.c_str());
  }
}

void UndoAll(const std::vector<JournalEntry>& entries) {
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) UndoJournalEntry(*it);
}

}  // namespace

InstallJournal& InstallJournal::Instance() {
  static InstallJournal journal;
  return journal;
}

void InstallJournal::Arm(const std::wstring& product) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  product_ = product;
  armed_ = true;
}

bool InstallJournal::Armed() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return armed_;
}

bool InstallJournal::Open() {
  if (file_) return true;
  if (!CreateJournalFolder(folder_, pointerRoot_)) {
    DebugLine(L"journal: no private folder for the journal (error %lu)\r\n", GetLastError());
    return false;
  }
  file_.Reset(CreateFileW((folder_ + L"\\" + kJournalFileName).c_str(), GENERIC_WRITE,
                          FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  const std::string header = std::string(kJournalHeader) + "\n";
  DWORD written = 0;
  if (!file_ ||
      !WriteFile(file_.Get(), header.data(), static_cast<DWORD>(header.size()), &written,
                 nullptr) ||
      !WriteJournalPointer(pointerRoot_, product_, folder_)) {
    DebugLine(L"journal: %s cannot be written (error %lu)\r\n", folder_.c_str(), GetLastError());
    file_.Reset();
    RemoveJournalItem(folder_);
    folder_.clear();
    return false;
  }
  DebugLine(L"journal: %s\r\n", folder_.c_str());
  return true;
}

// Written straight to the file, unbuffered in the process: an installation that is killed
// leaves every entry it wrote, and each entry is written before its change is made.
bool InstallJournal::Append(const JournalEntry& entry) {
  if (!Open()) return false;
  const std::string line = FormatJournalLine(entry);
  DWORD written = 0;
  if (!WriteFile(file_.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr) ||
      written != line.size()) {
    DebugLine(L"journal: an entry cannot be written (error %lu)\r\n", GetLastError());
    return false;
  }
  entries_.push_back(entry);
  return true;
}

bool InstallJournal::NoteMissingFolders(const std::wstring& folder) {
  std::vector<std::wstring> missing;
  for (std::wstring path = folder; path.size() > 3 && !createdFolders_.count(Identity(path)) &&
                                   ItemAttributes(path) == INVALID_FILE_ATTRIBUTES;
       path = ParentOf(path)) {
    missing.push_back(path);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (!Append({JournalKind::kFolder, {*it}})) return false;
    createdFolders_.insert(Identity(*it));
    touched_.insert(Identity(*it));
  }
  return true;
}

std::wstring InstallJournal::NextBackup(const std::wstring& folder) {
  return folder + L"\\" + std::to_wstring(++backups_);
}

// A private folder for backups on the volume of `path`, made once per volume; empty when the
// volume has none (its root takes no folder of ours).
std::wstring InstallJournal::BackupFolderOn(const std::wstring& path) {
  const std::wstring volume = VolumeOf(path);
  if (volume.empty()) return std::wstring();
  for (const auto& known : volumeBackupFolders_) {
    if (Identity(known.first) == Identity(volume)) return known.second;
  }
  std::wstring folder;
  if (!CreatePrivateFolder(volume, L"QLMRollback-" + std::to_wstring(GetCurrentProcessId()) + L"-",
                           folder)) {
    return std::wstring();
  }
  SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  if (!Append({JournalKind::kBackupFolder, {folder}})) {
    RemoveDirectoryW(folder.c_str());
    return std::wstring();
  }
  volumeBackupFolders_.emplace_back(volume, folder);
  return folder;
}

// Moves the item at `path` aside: renamed into the journal's folder, or on another volume
// into a backup folder there. False when it did not move (its entries then name a backup
// that does not exist, which undoing passes over).
bool InstallJournal::MoveAside(const std::wstring& path) {
  if (!Open()) return false;
  std::wstring backup = NextBackup(folder_);
  if (!Append({JournalKind::kAside, {path, backup}})) return false;
  if (MoveFileExW(path.c_str(), backup.c_str(), 0)) return true;
  if (GetLastError() != ERROR_NOT_SAME_DEVICE) return false;
  const std::wstring there = BackupFolderOn(path);
  if (there.empty()) return false;
  backup = NextBackup(there);
  return Append({JournalKind::kAside, {path, backup}}) &&
         MoveFileExW(path.c_str(), backup.c_str(), 0);
}

// Copies the file at `path` into the journal's folder.
bool InstallJournal::CopyAside(const std::wstring& path) {
  if (!Open()) return false;
  const std::wstring backup = NextBackup(folder_);
  if (!Append({JournalKind::kCopy, {path, backup}})) return false;
  if (CopyFileW(path.c_str(), backup.c_str(), TRUE)) return true;
  DebugLine(L"journal: %s cannot be kept (error %lu)\r\n", path.c_str(), GetLastError());
  return false;
}

bool InstallJournal::BeforeNewFolder(const std::wstring& folder) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!armed_) return true;
  reachedFolders_.insert(Identity(folder));
  return NoteMissingFolders(folder);
}

bool InstallJournal::BeforeFileWrite(const std::wstring& path) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!armed_ || touched_.count(Identity(path))) return true;
  const DWORD attributes = ItemAttributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (!NoteMissingFolders(ParentOf(path)) || !Append({JournalKind::kFile, {path}})) return false;
    touched_.insert(Identity(path));
    return true;
  }
  // A folder in the file's place makes the write fail by itself.
  if (IsFolder(attributes)) return true;
  if (!MoveAside(path) && !CopyAside(path)) return false;
  touched_.insert(Identity(path));
  return true;
}

bool InstallJournal::BeforeFileChange(const std::wstring& path) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!armed_ || touched_.count(Identity(path))) return true;
  const DWORD attributes = ItemAttributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return BeforeFileWrite(path);
  if (IsFolder(attributes)) return true;
  if (!CopyAside(path)) return false;
  touched_.insert(Identity(path));
  return true;
}

InstallJournal::Removal InstallJournal::BeforeRemoval(const std::wstring& path) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!armed_) return Removal::kProceed;
  const DWORD attributes = ItemAttributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return Removal::kProceed;
  // Made (or kept aside) by this run: nothing of before to keep.
  if (touched_.count(Identity(path))) return Removal::kProceed;
  if (MoveAside(path)) return Removal::kDone;
  if (!IsFolder(attributes)) return CopyAside(path) ? Removal::kProceed : Removal::kRefused;
  // A folder that cannot move as a whole (another volume, a file in use inside): its items
  // one by one, then the folder itself.
  const bool kept = ForEachFolderItem(path, [this](const std::wstring& item, DWORD) {
    return BeforeRemoval(item) != Removal::kRefused;
  });
  if (!kept) return Removal::kRefused;
  return Append({JournalKind::kRemovedFolder, {path}}) ? Removal::kProceed : Removal::kRefused;
}

bool InstallJournal::BeforeRename(const std::wstring& from, const std::wstring& to) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!armed_) return true;
  const DWORD attributes = ItemAttributes(to);
  if (attributes != INVALID_FILE_ATTRIBUTES && !IsFolder(attributes) &&
      !touched_.count(Identity(to)) && !MoveAside(to) && !CopyAside(to)) {
    return false;
  }
  if (attributes == INVALID_FILE_ATTRIBUTES && !NoteMissingFolders(ParentOf(to))) return false;
  if (!Append({JournalKind::kMoved, {from, to}})) return false;
  touched_.insert(Identity(to));
  return true;
}

bool InstallJournal::NoteValue(const std::wstring& rootName, const std::wstring& key,
                               const std::wstring& name) {
  const std::wstring identity = L"value:" + Identity(rootName + L"\\" + key) + L"\\" + name;
  if (touched_.count(identity)) return true;
  RegistryValueState state;
  if (!ReadValueState(RegistryRoot(rootName), key, name, state)) {
    DebugLine(L"journal: the value %s\\%s\\%s cannot be read\r\n", rootName.c_str(), key.c_str(),
              name.c_str());
    return false;
  }
  if (!Append({JournalKind::kValue,
               {rootName, key, name, state.exists ? std::to_wstring(state.type) : L"-",
                HexText(state.data)}})) {
    return false;
  }
  touched_.insert(identity);
  return true;
}

bool InstallJournal::BeforeValueChange(const std::wstring& root, const std::wstring& key,
                                       const std::wstring& name) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!armed_) return true;
  HKEY rootKey = RegistryRoot(root);
  if (rootKey == nullptr) return true;  // the function refuses an unknown root itself
  // The keys that writing the value creates, outermost first.
  std::vector<std::wstring> missing;
  for (std::wstring path = key; !path.empty() && !RegistryKeyExists(rootKey, path);
       path = ParentOf(path)) {
    missing.push_back(path);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    const std::wstring identity = L"key:" + Identity(root + L"\\" + *it);
    if (touched_.count(identity)) continue;
    if (!Append({JournalKind::kKey, {root, *it}})) return false;
    touched_.insert(identity);
  }
  // Noted also in a new key: the key can only go again once the value is gone.
  return NoteValue(root, key, name);
}

bool InstallJournal::NoteKeyTree(HKEY root, const std::wstring& rootName, const std::wstring& key) {
  RegistryKey opened;
  if (OpenRegistryKey(root, key, KEY_READ, opened) != ERROR_SUCCESS) return true;
  if (!Append({JournalKind::kRemovedKey, {rootName, key}})) return false;
  std::vector<wchar_t> name(16384);
  for (DWORD i = 0;; ++i) {
    DWORD units = static_cast<DWORD>(name.size());
    const LONG status =
        RegEnumValueW(opened.Get(), i, name.data(), &units, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) return false;
    if (!NoteValue(rootName, key, std::wstring(name.data(), units))) return false;
  }
  for (DWORD i = 0;; ++i) {
    DWORD units = static_cast<DWORD>(name.size());
    const LONG status =
        RegEnumKeyExW(opened.Get(), i, name.data(), &units, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) return false;
    if (!NoteKeyTree(root, rootName, key + L"\\" + std::wstring(name.data(), units))) return false;
  }
  return true;
}

bool InstallJournal::BeforeKeyRemoval(const std::wstring& root, const std::wstring& key) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!armed_) return true;
  HKEY rootKey = RegistryRoot(root);
  return rootKey == nullptr || NoteKeyTree(rootKey, root, key);
}

bool InstallJournal::NoteNewFile(const std::wstring& path) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!armed_ || touched_.count(Identity(path))) return true;
  if (!Append({JournalKind::kFile, {path}})) return false;
  touched_.insert(Identity(path));
  return true;
}

bool InstallJournal::BeforeRestartRegistration(const std::wstring& path) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!armed_) return true;
  return Append({JournalKind::kRestart, {path}});
}

bool InstallJournal::BeforeSecurityChange(const std::wstring& path) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!armed_ || touched_.count(L"security:" + Identity(path))) return true;
  const std::wstring old = SecurityText(path);
  if (old.empty() || !Append({JournalKind::kSecurity, {path, old}})) return false;
  touched_.insert(L"security:" + Identity(path));
  return true;
}

bool InstallJournal::CreatedFolder(const std::wstring& folder) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return createdFolders_.count(Identity(folder)) != 0;
}

bool InstallJournal::WroteFile(const std::wstring& path) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return armed_ && touched_.count(Identity(path)) != 0;
}

bool InstallJournal::ReachedFolder(const std::wstring& folder) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return reachedFolders_.count(Identity(folder)) != 0;
}

void InstallJournal::Finish(bool committed) {
  file_.Reset();
  if (!folder_.empty()) {
    RemoveJournalFolder(folder_, committed);
    DeleteJournalPointer(pointerRoot_, product_);
  }
  folder_.clear();
  entries_.clear();
  touched_.clear();
  createdFolders_.clear();
  reachedFolders_.clear();
  volumeBackupFolders_.clear();
  armed_ = false;
}

void InstallJournal::Commit() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!armed_) return;
  if (file_) {
    // Once this line is on disk the installation stands, even if the process ends while the
    // backups are removed: the next run finishes the removal instead of undoing.
    const std::string line = FormatJournalLine({JournalKind::kCommitted, {}});
    DWORD written = 0;
    WriteFile(file_.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    FlushFileBuffers(file_.Get());
    const auto count = [this](JournalKind kind) {
      return static_cast<unsigned>(
          std::count_if(entries_.begin(), entries_.end(),
                        [kind](const JournalEntry& e) { return e.kind == kind; }));
    };
    DebugLine(L"journal: committed %u changes (%u files kept aside, %u copied)\r\n",
              static_cast<unsigned>(entries_.size()), count(JournalKind::kAside),
              count(JournalKind::kCopy));
    DiscardBackups(entries_);
  }
  Finish(true);
}

void InstallJournal::RollBack() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!armed_) return;
  if (file_) {
    DebugLine(L"journal: undoing %u changes\r\n", static_cast<unsigned>(entries_.size()));
    UndoAll(entries_);
  }
  Finish(false);
}

namespace {

// Whether an entry names a path inside `folder` (given with its trailing backslash).
bool NamesPathIn(const JournalEntry& entry, const std::wstring& folder) {
  switch (entry.kind) {
    case JournalKind::kKey:
    case JournalKind::kValue:
    case JournalKind::kRemovedKey:
    case JournalKind::kCommitted:
      return false;
    default:
      break;
  }
  for (const std::wstring& field : entry.fields) {
    if (field.size() >= folder.size() &&
        CompareStringOrdinal(field.c_str(), static_cast<int>(folder.size()), folder.c_str(),
                             static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL) {
      return true;
    }
  }
  return false;
}

// Completes the journal in `folder` of `product`'s pointer below `root`, when `wanted` says
// so of its entries. False when there was none to complete (or a running installer holds it).
bool Recover(HKEY root, const std::wstring& product, const std::wstring& folder,
             const std::function<bool(const std::vector<JournalEntry>&)>& wanted) {
  // Without sharing: a journal that its installer still writes cannot be opened so.
  UniqueHandle file(CreateFileW((folder + L"\\" + kJournalFileName).c_str(), GENERIC_READ | DELETE,
                                0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file && GetLastError() == ERROR_SHARING_VIOLATION) return false;
  std::vector<JournalEntry> entries;
  const bool read = file && ReadJournal(file.Get(), entries);
  if (read && !wanted(entries)) return false;
  const bool committed = read && IsCommitted(entries);
  if (committed) {
    DebugLine(L"journal: finishing the completed installation of %s\r\n", folder.c_str());
    DiscardBackups(entries);
  } else if (read) {
    DebugLine(L"journal: undoing the interrupted installation of %s\r\n", folder.c_str());
    UndoAll(entries);
  }
  file.Reset();
  RemoveJournalFolder(folder, committed);
  DeleteJournalPointer(root, product);
  return read;
}

// An elevated run trusts only what administrators wrote: a pointer in HKCU could have been
// planted by an unelevated program of the same user.
HKEY PointerRoot() { return ProcessIsElevated() ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

}  // namespace

bool InstallJournal::RecoverAbandoned(const std::wstring& product) {
  const HKEY root = PointerRoot();
  const std::wstring folder = ReadJournalPointer(root, product);
  return !folder.empty() &&
         Recover(root, product, folder, [](const std::vector<JournalEntry>&) { return true; });
}

bool InstallJournal::RecoverAbandonedIn(const std::wstring& installFolder) {
  const HKEY root = PointerRoot();
  const std::wstring inside = installFolder.empty() || installFolder.back() == L'\\'
                                  ? installFolder
                                  : installFolder + L'\\';
  bool recovered = false;
  for (const auto& pointer : JournalPointers(root)) {
    recovered = Recover(root, pointer.first, pointer.second,
                        [&inside](const std::vector<JournalEntry>& entries) {
                          return std::any_of(entries.begin(), entries.end(),
                                             [&inside](const JournalEntry& entry) {
                                               return NamesPathIn(entry, inside);
                                             });
                        }) ||
                recovered;
  }
  return recovered;
}
