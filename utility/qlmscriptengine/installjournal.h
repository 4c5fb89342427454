// The rollback journal of one installation. From the moment it is armed until the
// installation is complete, every change that the installation functions make is written to
// the journal on disk BEFORE it is made: what is created, and for what is overwritten or
// removed, the old state (the old file kept aside in a private folder, a registry value's old
// type and data). When the installation fails or is cancelled, the changes are undone newest
// first; when it completes, the kept-aside files go. A journal left by a process that was
// killed is completed by the next run of the product's installer or uninstaller.
//
// The journal lives in a private folder made new for the run (QLMRollback-<pid>-<n> in the
// common application-data folder for an elevated run, in the user's local one otherwise),
// found again through the value named after the product under
// HKLM (or HKCU)\Software\QLMInstaller\Rollback.
#pragma once
#include <windows.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "journalentry.h"
#include "scopeguard.h"

class InstallJournal {
 public:
  static InstallJournal& Instance();

  // Changes from now on are journaled under `product` (the product's single-instance name);
  // the journal's folder and file are made with the first change.
  void Arm(const std::wstring& product);
  // From Arm until Commit or RollBack.
  bool Armed() const;

  // Each is called before the change it names; false when the change must not be made (the
  // journal could not keep it). Unarmed, each returns true and does nothing.
  // `folder` and its missing parents are about to be created.
  bool BeforeNewFolder(const std::wstring& folder);
  // A file is about to be created or replaced: an existing one is moved aside.
  bool BeforeFileWrite(const std::wstring& path);
  // A file is about to be changed in place: an existing one is copied aside.
  bool BeforeFileChange(const std::wstring& path);
  enum class Removal {
    kProceed,  // the caller removes the item (a copy is kept, or there was nothing)
    kDone,     // the item was moved aside: it is gone from its place, nothing left to do
    kRefused,  // the journal could not keep the item: it must stay
  };
  // A file, folder or link is about to be removed.
  Removal BeforeRemoval(const std::wstring& path);
  // An item is about to be renamed (replacing what `to` names).
  bool BeforeRename(const std::wstring& from, const std::wstring& to);
  // A registry value is about to be written or deleted (its missing keys created).
  bool BeforeValueChange(const std::wstring& root, const std::wstring& key,
                         const std::wstring& name);
  // A registry key is about to be deleted with everything below it.
  bool BeforeKeyRemoval(const std::wstring& root, const std::wstring& key);
  // A file that the system has just made for the installation (a temporary file's name).
  bool NoteNewFile(const std::wstring& path);
  // A deletion at the next restart is about to be registered.
  bool BeforeRestartRegistration(const std::wstring& path);
  // An access list is about to be replaced.
  bool BeforeSecurityChange(const std::wstring& path);

  // True when this installation created `folder`.
  bool CreatedFolder(const std::wstring& folder) const;
  // True when this installation wrote the file at `path` (created it, or replaced the one
  // that was there).
  bool WroteFile(const std::wstring& path) const;
  // True when this installation was about to create `folder` (it may have been there already).
  bool ReachedFolder(const std::wstring& folder) const;

  // The installation is complete: the kept-aside files go (one in use at the next restart,
  // which the run's restart note records), then the journal.
  void Commit();
  // Undoes every journaled change, newest first, then removes the journal.
  void RollBack();

  // Completes the journal of `product` that an ended process left: undoes its changes, or
  // finishes its commit. A journal still held by a running installer is left alone. True
  // when there was one to complete.
  static bool RecoverAbandoned(const std::wstring& product);
  // The same for every abandoned journal that names something inside `folder`: what an
  // uninstaller started from an installation folder completes before it reads anything there.
  static bool RecoverAbandonedIn(const std::wstring& folder);

 private:
  InstallJournal() = default;
  bool Append(const JournalEntry& entry);
  bool Open();
  void Finish(bool committed);
  bool NoteMissingFolders(const std::wstring& folder);
  bool MoveAside(const std::wstring& path);
  bool CopyAside(const std::wstring& path);
  std::wstring NextBackup(const std::wstring& folder);
  std::wstring BackupFolderOn(const std::wstring& path);
  bool NoteKeyTree(HKEY root, const std::wstring& rootName, const std::wstring& key);
  bool NoteValue(const std::wstring& rootName, const std::wstring& key, const std::wstring& name);

  mutable std::recursive_mutex mutex_;
  bool armed_ = false;
  std::wstring product_;
  std::wstring folder_;  // the journal's private folder, once made
  HKEY pointerRoot_ = nullptr;
  UniqueHandle file_;
  std::vector<JournalEntry> entries_;
  unsigned backups_ = 0;
  // Lower-case identities of what this run journaled already: a second change of an item
  // that this run created or kept aside needs nothing more.
  std::set<std::wstring> touched_;
  std::set<std::wstring> createdFolders_;
  std::set<std::wstring> reachedFolders_;
  std::vector<std::pair<std::wstring, std::wstring>> volumeBackupFolders_;  // volume, folder
};
