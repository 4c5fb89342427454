// What the rollback journal does with its entries: undoing a change, and after the commit
// removing the copies it kept aside.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "journalentry.h"

// Undoes one change as far as it can; what cannot be put back is reported as a debug line.
void UndoJournalEntry(const JournalEntry& entry);
// After the commit: removes the backup that an "aside" or "copy" entry names and the backup
// folders; what is in use goes at the next restart (noted for the run's exit code).
void DiscardJournalBackup(const JournalEntry& entry);
// Removes `path` (a file, a link as itself, or a folder with everything below it, never
// following a link); what cannot go is left for the next restart. True when nothing is left
// for the restart.
bool RemoveJournalItem(const std::wstring& path);

// Calls `visit` with each item of `folder` (not "." and "..") and its attributes as the listing
// gives them, until it returns false; false then.
bool ForEachFolderItem(
    const std::wstring& folder,
    const std::function<bool(const std::wstring& path, DWORD attributes)>& visit);
