// Where the journal of a product's installation lives and how the next run finds it.
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

// The journal file in the journal's folder.
extern const wchar_t kJournalFileName[];

// Makes a new private folder for a run's journal: in the common application-data folder for
// an elevated process (then `pointerRoot` is HKLM, which only administrators write), in the
// user's local application-data folder otherwise (HKCU).
bool CreateJournalFolder(std::wstring& folder, HKEY& pointerRoot);

// The value named `product` under <root>\Software\QLMInstaller\Rollback names the folder.
bool WriteJournalPointer(HKEY root, const std::wstring& product, const std::wstring& folder);
std::wstring ReadJournalPointer(HKEY root, const std::wstring& product);
void DeleteJournalPointer(HKEY root, const std::wstring& product);
// Every pointer below `root`: product name and folder.
std::vector<std::pair<std::wstring, std::wstring>> JournalPointers(HKEY root);
