// Stand-ins for junctions and symbolic links. Wine cannot make links (CreateSymbolicLinkW
// reports success and makes nothing, FSCTL_SET_REPARSE_POINT is not supported, and a handle
// opened on a Unix symbolic link is its target's), so a test marks ordinary files and folders
// as links: the folder code then takes them for links when it looks at their handles.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

class LinkStandIns {
 public:
  LinkStandIns();
  ~LinkStandIns();
  LinkStandIns(const LinkStandIns&) = delete;
  LinkStandIns& operator=(const LinkStandIns&) = delete;

  // Marks the existing file or folder at `path` (the item itself, wherever it moves later);
  // false when it cannot be opened.
  bool Mark(const std::wstring& path);
  // Runs `hook` with the handle each time the folder code looks at an item, before the answer
  // is taken: a test can swap folders there, between a look and the use that follows it.
  void OnLook(std::function<void(HANDLE item)> hook);
};

// The same identity for two handles on one file or folder.
bool SameItem(HANDLE item, const std::wstring& path);
