/*
 * Opens an item's folder chain level by level under the destination and reuses the levels left
 * open for the previous item. Before MakeFolder opens or creates a level, that level's full path
 * is given to the journal.
 */
#include "itemfolders.h"

#include "installjournal.h"

const AnchoredFolder* ItemFolders::Reach(const std::vector<std::wstring>& names, size_t count,
                                         AnchorResult* result) {
  *result = AnchorResult{};
  size_t kept = 0;
  while (kept < folders_.size() && kept < count && names_[kept] == names[kept]) ++kept;
  names_.resize(kept);
  folders_.resize(kept);
  while (folders_.size() < count) {
    const AnchoredFolder& parent = folders_.empty() ? destination_ : folders_.back();
    std::wstring path = path_;
    for (size_t level = 0; level <= folders_.size(); ++level) path += L"\\" + names[level];
    if (!InstallJournal::Instance().BeforeNewFolder(path)) {
      *result = AnchorResult{AnchorStatus::kFailed, ERROR_ACCESS_DENIED};
      return nullptr;
    }
    AnchoredFolder next;
    *result = parent.MakeFolder(names[folders_.size()], &next);
    if (!result->Done()) return nullptr;
    names_.push_back(names[folders_.size()]);
    folders_.push_back(std::move(next));
  }
  return folders_.empty() ? &destination_ : &folders_.back();
}

void ItemFolders::Reset() {
  names_.clear();
  folders_.clear();
}
