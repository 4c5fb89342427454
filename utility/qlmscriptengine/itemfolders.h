// The folders of the archive item being extracted, each opened (or created) relative to the
// one above it, from the destination's handle down. Items come in name order, so the folders
// that one item shares with the one before stay open and are not looked at again.
#pragma once
#include <string>
#include <vector>

#include "anchoredfolder.h"

class ItemFolders {
 public:
  // `path` is the destination's full path, for the journal of an installation.
  ItemFolders(const AnchoredFolder& destination, const std::wstring& path)
      : destination_(destination), path_(path) {}

  // Opens the first `count` of `names` below the destination, creating those that are
  // missing (each journaled first), and returns the last of them (the destination itself for
  // 0). Null when one cannot be reached; `result` says why (kBehindLink for a link in a
  // folder's place, kFailed when the journal cannot keep a new folder).
  const AnchoredFolder* Reach(const std::vector<std::wstring>& names, size_t count,
                              AnchorResult* result);
  // Forgets the open folders, so that the next Reach looks at every level again.
  void Reset();

 private:
  const AnchoredFolder& destination_;
  std::wstring path_;
  std::vector<std::wstring> names_;
  std::vector<AnchoredFolder> folders_;
};
