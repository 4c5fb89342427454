/*
 * Turns an install record into removals bounded by a scope. ProductRemovalScope gathers the
 * installation folder, the shell's start-menu and desktop folders and the product's registry keys.
 * RemoveRecordEntries then walks the entries last-first through a Remover, which checks each path
 * or key against that scope and skips and reports anything outside it. Files and folders are
 * reached only through AnchoredFolder handles opened from an anchor. While the install journal is
 * armed, each removal is first offered to the journal, which may do it itself, refuse it, or let
 * the Remover go on.
 */
#include "recordremoval.h"

#include <windows.h>
#include <shlobj.h>

#include <cwctype>

#include "anchoredfolder.h"
#include "debugoutput.h"
#include "installjournal.h"
#include "pathcompare.h"
#include "productidentity.h"
#include "qlmscriptengine.h"
#include "registrystate.h"
#include "restartnote.h"

namespace {

bool SameText(const std::wstring& a, const std::wstring& b) {
  // Ordinal comparison with case ignored, so the result does not depend on the user's locale.
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

bool StartsWithIgnoringCase(const std::wstring& text, const std::wstring& prefix) {
  // Only the first prefix.size() characters of text are compared, so "C:\App\x" starts with
  // "c:\app\".
  return text.size() >= prefix.size() &&
         CompareStringOrdinal(text.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                              static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

std::wstring ShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  // A folder the system cannot resolve is stored as an empty string, which Anchor never matches.
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return L"";
  return CanonicalRecordPath(path);
}

bool IsShortcutFile(const std::wstring& path) {
  // Searching for either '.' or '\' finds a dot only when it lies in the final name: for
  // "C:\a.b\c" the last match is the backslash, so there is no extension.
  const size_t dot = path.find_last_of(L".\\");
  if (dot == std::wstring::npos || path[dot] != L'.') return false;
  const std::wstring extension = path.substr(dot);
  return SameText(extension, L".lnk") || SameText(extension, L".url");
}

// The long form of the longest part of `path` that exists, followed by the rest.
std::wstring LongForm(const std::wstring& path) {
  std::wstring head = path;
  std::wstring tail;
  // Each round moves the last name from head into tail until GetLongPathNameW succeeds on an
  // existing head; e.g. "C:\LONGFO~1\new\f.txt", where only the first folder exists, becomes
  // "C:\Long folder" + "\new\f.txt".
  while (head.size() > 3) {
    wchar_t buffer[MAX_PATH * 2] = {};
    const DWORD units = GetLongPathNameW(head.c_str(), buffer, MAX_PATH * 2);
    // A return at or above the buffer size means the buffer was too small; that head is then
    // handled like one that does not exist, and it is shortened.
    if (units != 0 && units < MAX_PATH * 2) return buffer + tail;
    const size_t slash = head.find_last_of(L'\\');
    if (slash == std::wstring::npos) break;
    tail = head.substr(slash) + tail;
    head.erase(slash);
    // When only "C:" is left, it gets its backslash back and the tail loses its leading one; the
    // head is then 3 units long, so the loop ends and the path comes back unchanged.
    if (head.size() == 2) head += L'\\', tail.erase(0, 1);
  }
  return path;
}

class Remover {
 public:
  Remover(const RemovalScope& scope, RemovalSummary& summary)
      : scope_(scope), summary_(summary), journal_(InstallJournal::Instance()) {}

  // Each kind reads a fixed number of fields: one for file and dir, three for value, two for key.
  // Any other kind is ignored and is not reported as skipped.
  void Entry(const RecordEntry& entry) {
    if (entry.kind == L"file") {
      File(entry.fields[0]);
    } else if (entry.kind == L"dir" || entry.kind == L"folder") {
      Folder(entry.fields[0]);
    } else if (entry.kind == L"value") {
      Value(entry.fields[0], entry.fields[1], entry.fields[2]);
    } else if (entry.kind == L"key") {
      Key(entry.fields[0], entry.fields[1]);
    }
  }

 private:
  void Skip(const std::wstring& what) {
    DebugLine(L"qlmsetup: %s is not the product's: left alone\r\n", what.c_str());
    summary_.skipped.push_back(what);
  }

  void Fail(const std::wstring& path, DWORD error) {
    // Only the first failure is kept, and RemoveRecordEntries stops as soon as error is set, so
    // this call also ends the walk.
    if (summary_.error.empty()) {
      summary_.error = L"cannot delete " + path + L" (error " + std::to_wstring(error) + L")";
    }
  }

  bool LeaveForRestart(const std::wstring& path) {
    // Registers the path for deletion at the next restart; the system deletes a folder then only
    // if it is empty.
    if (!MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return false;
    NoteRestartRequired();
    summary_.atRestart.push_back(path);
    return true;
  }

  // The anchor of a path that the scope allows, and the path's part below it; false when the
  // path is none of the product's.
  bool Anchor(const std::wstring& path, bool file, std::wstring& anchor, std::wstring& relative) {
    // Anything under the installation folder is in scope even without registration ownership; the
    // shortcut folders need ownership.
    if (PathBelow(path, scope_.folder, &relative)) {
      anchor = scope_.folder;
      return true;
    }
    if (!scope_.ownsRegistration) return false;
    for (const std::wstring& folder : scope_.shortcutFolders) {
      // Files in a shortcut folder must be .lnk or .url; folders there (file false) pass on the
      // containment check alone.
      if (!folder.empty() && PathBelow(path, folder, &relative) &&
          (!file || IsShortcutFile(path))) {
        anchor = folder;
        return true;
      }
    }
    return false;
  }

  void File(const std::wstring& recorded) {
    const std::wstring path = CanonicalRecordPath(recorded);
    std::wstring anchor;
    std::wstring relative;
    // A path refused by CanonicalRecordPath, and so empty, is reported under its recorded text.
    if (path.empty() || !Anchor(path, true, anchor, relative)) return Skip(L"file " + recorded);
    AnchoredFolder root;
    // An anchor that cannot be opened ends this entry without a skip or failure being recorded.
    if (!root.Open(anchor).Done()) return;
    if (journal_.Armed()) {
      ItemKind kind = ItemKind::kMissing;
      // The kind is checked before the journal is consulted, so only an existing item that is not
      // a folder is offered to it.
      const AnchorResult inspected = root.Inspect(relative, &kind);
      if (inspected.status == AnchorStatus::kBehindLink) {
        return Skip(L"file " + recorded + L" (behind a link)");
      }
      if (!inspected.Done() || kind == ItemKind::kMissing || kind == ItemKind::kFolder) return;
      // kDone means the journal removed the file itself, kRefused stops the walk through Fail, and
      // kProceed lets the file be deleted here.
      switch (journal_.BeforeRemoval(path)) {
        case InstallJournal::Removal::kDone:
          ++summary_.removed;
          return;
        case InstallJournal::Removal::kRefused:
          return Fail(path, ERROR_ACCESS_DENIED);
        case InstallJournal::Removal::kProceed:
          break;
      }
    }
    const AnchorResult result = root.RemoveFile(relative);
    switch (result.status) {
      case AnchorStatus::kDone:
        ++summary_.removed;
        break;
      case AnchorStatus::kMissing:
      case AnchorStatus::kWrongKind:
        break;
      case AnchorStatus::kBehindLink:
        Skip(L"file " + recorded + L" (behind a link)");
        break;
      case AnchorStatus::kInUse:
        // In use: the system deletes it at the next restart, and its folders after it.
        if (!LeaveForRestart(path)) Fail(path, result.error);
        break;
      // Any other status is handled like a file in use: it is left for the restart, or the
      // system's error is reported if that fails too.
      default:
        if (!LeaveForRestart(path)) Fail(path, result.error);
        break;
    }
  }

  // PathBelow with a null relative only tests containment; e.g. C:\App\bin\x.dll lies below
  // C:\App\bin.
  bool HoldsFileLeftForRestart(const std::wstring& folder) const {
    for (const std::wstring& path : summary_.atRestart) {
      if (PathBelow(path, folder, nullptr)) return true;
    }
    return false;
  }

  // Removes the folder `name` of `parent` when it is empty.
  void EmptyFolder(const AnchoredFolder& parent, const std::wstring& name,
                   const std::wstring& path) {
    if (journal_.Armed()) {
      AnchoredFolder folder;
      std::vector<FolderEntry> items;
      // A folder that cannot be opened or listed is left alone without a report.
      if (!parent.OpenFolder(name, &folder).Done() || !folder.List(&items).Done()) return;
      if (!items.empty()) {
        summary_.kept.push_back(path);
        return;
      }
      // Resetting the object closes its handle on the folder before the journal or
      // RemoveEmptyFolder acts on that folder.
      folder = AnchoredFolder();
      const InstallJournal::Removal removal = journal_.BeforeRemoval(path);
      if (removal == InstallJournal::Removal::kDone) return;
      if (removal == InstallJournal::Removal::kRefused) return Fail(path, ERROR_ACCESS_DENIED);
    }
    const AnchorResult result = parent.RemoveEmptyFolder(name);
    // A non-empty folder is left for the restart only when it holds a file already left for the
    // restart, since it can empty only then; otherwise it is kept.
    if (result.status == AnchorStatus::kNotEmpty) {
      if (!HoldsFileLeftForRestart(path) || !LeaveForRestart(path)) summary_.kept.push_back(path);
    } else if (result.status == AnchorStatus::kBehindLink) {
      Skip(L"dir " + path + L" (behind a link)");
    }
  }

  void Folder(const std::wstring& recorded) {
    const std::wstring path = CanonicalRecordPath(recorded);
    std::wstring anchor;
    std::wstring relative;
    // Folders inside the installation folder or inside a shortcut folder go through EmptyFolder,
    // so they are removed only when empty.
    if (!path.empty() && Anchor(path, false, anchor, relative)) {
      AnchoredFolder root;
      if (root.Open(anchor).Done()) EmptyFolder(root, relative, path);
      return;
    }
    // The installation folder itself, and the folders above it that the installation made
    // (a vendor folder), go only when empty; a drive's root never.
    const bool self = !path.empty() && SameText(path, scope_.folder);
    // size > 3 refuses a drive root such as "C:\"; the reversed PathBelow call asks whether the
    // installation folder lies inside path.
    const bool above = !path.empty() && path.size() > 3 && PathBelow(scope_.folder, path, nullptr);
    if (!self && !above) return Skip(L"dir " + recorded);
    AnchoredFolder parent;
    std::wstring name;
    // These folders lie outside every anchor, so their parent is opened by walking from the drive
    // root.
    if (OpenParentFromRoot(path, &parent, &name).Done()) EmptyFolder(parent, name, path);
  }

  // 0: outside the product's keys; 1: one of them or below; 2: above one of them.
  int KeyPlace(const std::wstring& root, const std::wstring& key) const {
    // Without registration ownership, every key counts as outside.
    if (!scope_.ownsRegistration) return 0;
    for (const auto& owned : scope_.keys) {
      if (owned.first != root || owned.second.empty()) continue;
      // The appended backslash keeps Software\AppX from counting as below Software\App.
      if (SameText(key, owned.second) || StartsWithIgnoringCase(key, owned.second + L"\\")) {
        return 1;
      }
      // e.g. with Software\Co\App owned, the key Software\Co gives 2: a parent that Key removes
      // only when empty.
      if (StartsWithIgnoringCase(owned.second, key + L"\\")) return 2;
    }
    return 0;
  }

  void Value(const std::wstring& root, const std::wstring& key, const std::wstring& name) {
    HKEY rootKey = RegistryRoot(root);
    // Values are changed only at or below an owned key (place 1), never in a parent key.
    if (rootKey == nullptr || KeyPlace(root, key) != 1) {
      return Skip(L"value " + root + L"\\" + key + L"\\" + name);
    }
    // The journal records the value's earlier state before the change; a false return stops the
    // walk.
    if (!journal_.BeforeValueChange(root, key, name)) {
      return Fail(root + L"\\" + key, ERROR_ACCESS_DENIED);
    }
    // A default RegistryValueState has exists false, so restoring it deletes the value; a key that
    // is already missing counts as done.
    RestoreValueState(rootKey, key, name, RegistryValueState());
  }

  void Key(const std::wstring& root, const std::wstring& key) {
    HKEY rootKey = RegistryRoot(root);
    // Places 1 and 2 both pass, so owned keys and their parents are candidates, and each is
    // deleted only when empty.
    if (rootKey == nullptr || KeyPlace(root, key) == 0) return Skip(L"key " + root + L"\\" + key);
    if (journal_.Armed()) {
      // A non-empty key is left in place without a report, so only empty keys reach the journal.
      if (!RegistryKeyIsEmpty(rootKey, key)) return;
      if (!journal_.BeforeKeyRemoval(root, key)) {
        return Fail(root + L"\\" + key, ERROR_ACCESS_DENIED);
      }
    }
    // Without an armed journal, DeleteKeyIfEmpty makes the emptiness check itself; its result is
    // not used here.
    DeleteKeyIfEmpty(rootKey, key);
  }

  const RemovalScope& scope_;
  RemovalSummary& summary_;
  InstallJournal& journal_;
};

}  // namespace

std::wstring CanonicalRecordPath(const std::wstring& recorded) {
  std::wstring path = recorded;
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  // "\\?\C:\..." and "\\.\C:\..." name the same file as "C:\...": the prefix only turns the
  // system's own normalisation off. Anything else behind such a prefix is a device or a volume.
  for (const wchar_t* prefix : {L"\\\\?\\", L"\\\\.\\", L"\\??\\"}) {
    if (path.compare(0, 4, prefix) == 0) {
      path.erase(0, 4);
      break;
    }
  }
  const bool drive =
      path.size() >= 3 && std::iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\';
  // Refused: anything that does not begin with a letter, a colon and a backslash, and anything
  // with a colon after the drive, such as the stream name in "C:\a.txt:s".
  if (!drive || path.find(L':', 2) != std::wstring::npos) return std::wstring();
  wchar_t full[MAX_PATH * 2] = {};
  // GetFullPathNameW resolves "." and ".." and trims trailing dots and blanks; a result that does
  // not fit the buffer is refused.
  const DWORD units = GetFullPathNameW(path.c_str(), MAX_PATH * 2, full, nullptr);
  if (units == 0 || units >= MAX_PATH * 2) return std::wstring();
  // Trailing backslashes are then dropped except on a root, so "C:\App\" and "C:\App" compare
  // equal while "C:\" stays as it is.
  std::wstring result = LongForm(full);
  while (result.size() > 3 && result.back() == L'\\') result.pop_back();
  return result;
}

bool PathBelow(const std::wstring& path, const std::wstring& folder, std::wstring* relative) {
  // The path must be longer than the folder plus a separator, so a folder is not below itself: for
  // C:\App (6 units) the path needs at least 8, as in C:\App\x.
  if (folder.empty() || path.size() <= folder.size() + 1) return false;
  const std::wstring prefix = folder.back() == L'\\' ? folder : folder + L'\\';
  if (!StartsWithIgnoringCase(path, prefix)) return false;
  if (relative) *relative = path.substr(prefix.size());
  return true;
}

RemovalScope ProductRemovalScope(const std::wstring& folder) {
  QLMScriptEngine& engine = QLMScriptEngine::Instance();
  RemovalScope scope;
  scope.folder = CanonicalRecordPath(folder);
  // Per-user and all-users start-menu and desktop folders; any that cannot be resolved is stored
  // empty.
  for (int csidl : {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS, CSIDL_DESKTOPDIRECTORY,
                    CSIDL_COMMON_DESKTOPDIRECTORY}) {
    scope.shortcutFolders.push_back(ShellFolder(csidl));
  }
  const std::wstring id = engine.GetGlobalString("global_product_id");
  const std::wstring productKey = engine.GetGlobalString("global_product_key");
  // Each owned key is listed under both HKLM and HKCU, so an id alone yields two uninstall-entry
  // pairs.
  for (const wchar_t* root : {L"HKLM", L"HKCU"}) {
    if (!id.empty()) scope.keys.emplace_back(root, kUninstallEntries + id);
    if (!productKey.empty()) scope.keys.emplace_back(root, productKey);
  }
  InstalledProduct installed;
  // When the installed-programs entry for this id names another folder, registry keys and
  // shortcuts are left to that installation.
  if (FindInstalledProduct(id, installed) && !installed.location.empty() &&
      !SamePath(installed.location, folder)) {
    scope.ownsRegistration = false;
  }
  return scope;
}

RemovalSummary RemoveRecordEntries(const std::vector<RecordEntry>& entries,
                                   const RemovalScope& scope) {
  RemovalSummary summary;
  Remover remover(scope, summary);
  // Entries are handled last-first, so files go before the folders and keys recorded ahead of
  // them; the walk stops at the first failure.
  for (auto it = entries.rbegin(); it != entries.rend() && summary.error.empty(); ++it) {
    remover.Entry(*it);
  }
  return summary;
}
