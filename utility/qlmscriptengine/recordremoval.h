// Removing what an install record names, confined to what the product owns whatever the
// record says: paths inside the installation folder; shortcut files (.lnk, .url) and the
// folders made for them in the start-menu and desktop folders; the folders above the
// installation folder that the installation made (only when empty); values and keys under the
// product's own key and its uninstall entry (and the keys above them, only when empty).
// Anything else is skipped and reported, never removed, never left for the next restart. Each
// item is reached from its anchor folder by handle, one folder at a time, never through a
// junction or symbolic link, and removed through its own handle.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "installrecord.h"

struct RemovalScope {
  std::wstring folder;                        // the installation folder, canonical
  std::vector<std::wstring> shortcutFolders;  // start-menu and desktop folders, canonical
  // (root, key) pairs the product owns: its own key and its uninstall entry.
  std::vector<std::pair<std::wstring, std::wstring>> keys;
  // False when the list of installed programs names another folder as the product's
  // installation: then only what lies inside this folder goes.
  bool ownsRegistration = true;
};

// The scope of the installation in `folder`, from the configuration globals
// (global_product_id, global_product_key) and the system's shortcut folders.
RemovalScope ProductRemovalScope(const std::wstring& folder);

struct RemovalSummary {
  unsigned removed = 0;                 // files deleted
  std::vector<std::wstring> kept;       // folders left because they hold files of their own
  std::vector<std::wstring> atRestart;  // paths left for the next restart
  std::vector<std::wstring> skipped;    // entries outside the scope, not touched
  std::wstring error;                   // the first failure that stopped the removal
};

// Goes through `entries` backwards, removing what the scope allows. While an installation's
// journal is armed (an upgrade removing what the earlier version wrote), each removal is
// journaled and so undone with the installation.
RemovalSummary RemoveRecordEntries(const std::vector<RecordEntry>& entries,
                                   const RemovalScope& scope);

// A recorded path made comparable: "/" as "\", a "\\?\" or "\\.\" prefix before a drive
// dropped, ".." and "." resolved, trailing dots and blanks of the last name dropped, 8.3 names
// in their long form. Empty for a path that is refused: a stream (a colon after the drive), a
// device or network path, a path without a drive.
std::wstring CanonicalRecordPath(const std::wstring& path);
// True when `path` lies below `folder` (both canonical); `relative` (may be null) gets the
// part below it.
bool PathBelow(const std::wstring& path, const std::wstring& folder, std::wstring* relative);
