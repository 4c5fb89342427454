/*
 * Carries out the rollback journal's entries. UndoJournalEntry reverses one change according to
 * its kind, and DiscardJournalBackup removes what was kept aside once the installation is
 * committed. DeleteEntry and RemoveTree treat a link as an item of its own. Whatever refuses to go
 * is scheduled for deletion at the next restart through LeaveForRestart, which also notes that a
 * restart is needed. Failures are reported only as debug lines.
 */
#include "journalundo.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <vector>

#include "debugoutput.h"
#include "registrystate.h"
#include "restartnote.h"
#include "scopeguard.h"

namespace {

constexpr wchar_t kSessionManagerKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr wchar_t kPendingRenames[] = L"PendingFileRenameOperations";

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A reparse point counts as a link even when it is a folder, so RemoveTree deletes a junction as
// itself instead of walking into its target.
bool IsLinkOrFile(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool LeaveForRestart(const std::wstring& path) {
  // A null target with MOVEFILE_DELAY_UNTIL_REBOOT asks the system to delete the path at the next
  // restart; only a successful request notes the restart.
  if (!MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
    DebugLine(L"journal: %s cannot be removed (error %lu)\r\n", path.c_str(), GetLastError());
    return false;
  }
  NoteRestartRequired();
  return true;
}

// Deletes a file or removes a link as itself; a read-only file is made writable first.
bool DeleteEntry(const std::wstring& path, DWORD attributes) {
  // Also used for a folder link, which removes the link and not its target; a real folder goes
  // only when empty.
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return RemoveDirectoryW(path.c_str()) != FALSE;
  // DeleteFileW refuses read-only files, so that flag is cleared first.
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  return DeleteFileW(path.c_str()) != FALSE;
}

bool RemoveTree(const std::wstring& path, DWORD attributes) {
  if (IsLinkOrFile(attributes)) {
    if (DeleteEntry(path, attributes)) return true;
    LeaveForRestart(path);
    return false;
  }
  bool clean = true;
  ForEachFolderItem(path, [&clean](const std::wstring& item, DWORD itemAttributes) {
    // RemoveTree comes first so that it runs for every item; with `clean &&` first, one failure
    // would skip all the items after it.
    clean = RemoveTree(item, itemAttributes) && clean;
    return true;
  });
  // Fails while any child was left for the restart; the folder is then scheduled after its
  // children, so the restart removes them first.
  if (RemoveDirectoryW(path.c_str())) return clean;
  LeaveForRestart(path);
  return false;
}

// Makes room at `path` for what was there before: whatever the installation left there
// (normally nothing, its own entries were undone first) is removed.
void ClearPlace(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if (DeleteEntry(path, attributes)) return;
  // In use: out of the way under another name, and gone at the next restart.
  for (unsigned n = 1; n < 1000; ++n) {
    const std::wstring aside = path + L".rollback" + std::to_wstring(n);
    if (MoveFileExW(path.c_str(), aside.c_str(), 0)) {
      LeaveForRestart(aside);
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  DebugLine(L"journal: %s is in the way (error %lu)\r\n", path.c_str(), GetLastError());
}

void PutBack(const std::wstring& backup, const std::wstring& path, DWORD flags) {
  if (!Exists(backup)) return;  // the change it was kept for never happened
  // The place is cleared first because a rename without MOVEFILE_REPLACE_EXISTING fails onto an
  // existing item.
  ClearPlace(path);
  if (!MoveFileExW(backup.c_str(), path.c_str(), flags)) {
    DebugLine(L"journal: %s cannot be put back from %s (error %lu)\r\n", path.c_str(),
              backup.c_str(), GetLastError());
  }
}

void UndoValue(const JournalEntry& entry) {
  HKEY root = RegistryRoot(entry.fields[0]);
  RegistryValueState state;
  // Fields are root, key, name, type and data; a type of "-" gives a state with exists false, the
  // value's recorded absence.
  state.exists = entry.fields[3] != L"-";
  if (state.exists) {
    // The type is stored in decimal, so "1" gives REG_SZ and "4" REG_DWORD.
    state.type = static_cast<DWORD>(wcstoul(entry.fields[3].c_str(), nullptr, 10));
    // Data that is not valid hexadecimal leaves the value as it is.
    if (!BytesOfHex(entry.fields[4], state.data)) return;
  }
  if (!RestoreValueState(root, entry.fields[1], entry.fields[2], state)) {
    DebugLine(L"journal: the value %s\\%s\\%s cannot be put back\r\n", entry.fields[0].c_str(),
              entry.fields[1].c_str(), entry.fields[2].c_str());
  }
}

void CreateKey(const JournalEntry& entry) {
  RegistryKey key;
  HKEY root = RegistryRoot(entry.fields[0]);
  // An unknown root name is skipped; the key comes back empty, with none of its former values.
  if (root) {
    RegCreateKeyExW(root, entry.fields[1].c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ,
                    nullptr, key.Out(), nullptr);
  }
}

// Takes `path` off the list of deletions at the next restart.
void CancelRestartDeletion(const std::wstring& path) {
  RegistryKey opened;
  if (OpenRegistryKey(HKEY_LOCAL_MACHINE, kSessionManagerKey, KEY_QUERY_VALUE | KEY_SET_VALUE,
                      opened) != ERROR_SUCCESS) {
    return;
  }
  const HKEY key = opened.Get();
  DWORD size = 0;
  if (RegQueryValueExW(key, kPendingRenames, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) {
    return;
  }
  // Two extra zero characters make sure the walk below finds a terminator even if the stored data
  // lacks one; an odd byte count is rounded down.
  std::vector<wchar_t> data(size / sizeof(wchar_t) + 2, L'\0');
  if (RegQueryValueExW(key, kPendingRenames, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()),
                       &size) != ERROR_SUCCESS) {
    return;
  }
  // Pairs of strings: the source ("\??\" and its path), then the target (empty: a deletion).
  std::vector<std::wstring> strings;
  for (const wchar_t* p = data.data(); p < data.data() + size / sizeof(wchar_t);) {
    std::wstring text = p;
    p += text.size() + 1;
    strings.push_back(text);
  }
  while (!strings.empty() && strings.back().empty() && strings.size() % 2 != 0) strings.pop_back();
  std::wstring kept;
  bool changed = false;
  for (size_t i = 0; i + 1 < strings.size(); i += 2) {
    const std::wstring& source = strings[i];
    const bool ours =
        strings[i + 1].empty() && source.size() > 4 &&
        CompareStringOrdinal(source.c_str() + 4, -1, path.c_str(), -1, TRUE) == CSTR_EQUAL;
    if (ours) {
      changed = true;
      continue;
    }
    kept += source + L'\0' + strings[i + 1] + L'\0';
  }
  if (!changed) return;
  // A list with nothing left is deleted, not stored empty.
  if (kept.empty()) {
    RegDeleteValueW(key, kPendingRenames);
    return;
  }
  // This null closes the multi-string after the last string's own null.
  kept += L'\0';
  RegSetValueExW(key, kPendingRenames, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(kept.data()),
                 static_cast<DWORD>(kept.size() * sizeof(wchar_t)));
}

// Only the access list is restored from the saved SDDL; owner, group and audit list are left as
// they are.
void RestoreSecurity(const std::wstring& path, const std::wstring& sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                            &descriptor, nullptr)) {
    return;
  }
  auto freeDescriptor = MakeScopeGuard([descriptor] { LocalFree(descriptor); });
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL acl = nullptr;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (!GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted) ||
      !GetSecurityDescriptorControl(descriptor, &control, &revision)) {
    return;
  }
  // The protected flag is passed on, so that inheritance from the parent is blocked or allowed as
  // it was.
  const SECURITY_INFORMATION what =
      DACL_SECURITY_INFORMATION |
      ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                     : UNPROTECTED_DACL_SECURITY_INFORMATION);
  // A descriptor without a DACL gives a null DACL here.
  SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT, what, nullptr, nullptr,
                        present ? acl : nullptr, nullptr);
}

}  // namespace

bool ForEachFolderItem(
    const std::wstring& folder,
    const std::function<bool(const std::wstring& path, DWORD attributes)>& visit) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  // A folder that cannot be listed, a missing one included, counts as fully visited.
  if (find == INVALID_HANDLE_VALUE) return true;
  bool going = true;
  do {
    const std::wstring name = entry.cFileName;
    // A continue in a do-while still reaches the condition, so the listing moves on to the next
    // item.
    if (name == L"." || name == L"..") continue;
    going = visit(folder + L"\\" + name, entry.dwFileAttributes);
  } while (going && FindNextFileW(find, &entry));
  FindClose(find);
  return going;
}

bool RemoveJournalItem(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // Nothing at the path means nothing is left for a restart.
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  return RemoveTree(path, attributes);
}

void UndoJournalEntry(const JournalEntry& entry) {
  const std::vector<std::wstring>& f = entry.fields;
  switch (entry.kind) {
    case JournalKind::kFolder:
      // Only when empty: what somebody else put there stays.
      RemoveDirectoryW(f[0].c_str());
      break;
    case JournalKind::kFile: {
      // Only a file or a link is deleted, and a folder now at that path stays. When the deletion
      // fails, ClearPlace tries once more and otherwise renames the item aside for the restart.
      const DWORD attributes = GetFileAttributesW(f[0].c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && IsLinkOrFile(attributes) &&
          !DeleteEntry(f[0], attributes)) {
        ClearPlace(f[0]);
      }
      break;
    }
    case JournalKind::kAside:
      // An aside backup comes back by a plain rename, which is why PutBack clears the place first.
      PutBack(f[1], f[0], 0);
      break;
    case JournalKind::kCopy:
      // A copy may lie on another volume, so moving it back may copy it and replace what is there.
      PutBack(f[1], f[0], MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED);
      break;
    case JournalKind::kMoved:
      // Moved back only while the item is still at its new name and its old place is free.
      if (Exists(f[1]) && !Exists(f[0])) {
        MoveFileExW(f[1].c_str(), f[0].c_str(), MOVEFILE_COPY_ALLOWED);
      }
      break;
    case JournalKind::kRemovedFolder:
      // Recreated empty; the folder's earlier content is not part of this entry.
      CreateDirectoryW(f[0].c_str(), nullptr);
      break;
    case JournalKind::kKey:
      // Deleted only when empty, so keys and values added since survive.
      DeleteKeyIfEmpty(RegistryRoot(f[0]), f[1]);
      break;
    case JournalKind::kValue:
      UndoValue(entry);
      break;
    case JournalKind::kRemovedKey:
      CreateKey(entry);
      break;
    case JournalKind::kRestart:
      CancelRestartDeletion(f[0]);
      break;
    case JournalKind::kSecurity:
      RestoreSecurity(f[0], f[1]);
      break;
    case JournalKind::kBackupFolder:
      // Removed only when empty.
      RemoveDirectoryW(f[0].c_str());
      break;
    case JournalKind::kCommitted:
      // Marks the end of the changes; there is nothing to undo.
      break;
  }
}

void DiscardJournalBackup(const JournalEntry& entry) {
  switch (entry.kind) {
    case JournalKind::kAside:
    case JournalKind::kCopy:
      // Field 1 is the backup path; the item there is removed whole, and any part in use is left
      // for the restart.
      RemoveJournalItem(entry.fields[1]);
      break;
    case JournalKind::kBackupFolder:
      // A backup folder that still holds items is scheduled for deletion at the restart.
      if (!RemoveDirectoryW(entry.fields[0].c_str())) LeaveForRestart(entry.fields[0]);
      break;
    default:
      break;
  }
}
