// Folders reached by handle. A folder is opened once, never through a junction or symbolic link
// (a link), and every item below it is reached one folder at a time, each folder opened
// relative to its parent's handle without following links; the item is then created,
// inspected or deleted through its own handle. A check and the use that follows it act on the
// same handle, so no folder on the way can be swapped for a link in between (as an attacker
// holding an opportunistic lock could do between a check by path and an open by path).
// A link is a reparse point that stands for another name (junction, mount point, symbolic
// link); other reparse points, such as a cloud file's placeholder, are ordinary items.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "scopeguard.h"

enum class AnchorStatus {
  kDone,
  kMissing,     // the item, or a folder on the way to it, does not exist
  kBehindLink,  // the anchor or a folder on the way is a link, or a link stands where an item
                // would be created: nothing was touched
  kNotEmpty,    // a folder to delete still holds items
  kWrongKind,   // a folder where a file was asked for, or a file where a folder was
  kInUse,       // another handle holds the item without sharing it (sharing violation)
  kFailed,      // any other failure
};

// The error code of kBehindLink: ERROR_STOPPED_ON_SYMLINK, which MinGW's headers do not name.
constexpr DWORD kErrorStoppedOnLink = 681;

struct AnchorResult {
  AnchorStatus status = AnchorStatus::kDone;
  // The system error code behind the status: ERROR_SUCCESS for kDone, except
  // ERROR_ALREADY_EXISTS for a folder or file that existed already.
  DWORD error = ERROR_SUCCESS;
  bool Done() const { return status == AnchorStatus::kDone; }
};

enum class ItemKind { kMissing, kFile, kFolder, kLink };

// What MakeFile does when a file of that name exists (a link there is always refused).
enum class ExistingFile {
  kFail,     // the result is kFailed with ERROR_FILE_EXISTS
  kOpen,     // the file is opened as it is
  kReplace,  // the file is emptied; its read-only attribute is cleared first
};

// Whether RemoveFile clears a read-only attribute so that the file can go.
enum class ReadOnlyFile { kClear, kKeep };

// An item as the folder's listing reports it; decisions are taken on the item's handle.
struct FolderEntry {
  std::wstring name;
  DWORD attributes;
  DWORD reparseTag;  // for a reparse point, its tag (Wine reports 0); otherwise 0
};

// `relative` below names an item beneath the folder: components separated by "\" or "/". An
// empty path, an empty component, the components "." and "..", and a colon (a drive or a
// stream) are refused with kFailed and ERROR_INVALID_NAME. A file on the way counts as a missing
// folder (ERROR_PATH_NOT_FOUND).
class AnchoredFolder {
 public:
  AnchoredFolder() = default;
  AnchoredFolder(AnchoredFolder&&) = default;
  AnchoredFolder& operator=(AnchoredFolder&&) = default;

  // Opens the folder at the full path `folder`, refused when the folder itself is a link
  // (kBehindLink) or a file (kWrongKind); the folders above it are resolved by the system.
  AnchorResult Open(const std::wstring& folder);
  // Opens the folder at `folder` from its volume's root ("C:\", "\\server\share\", also
  // behind "\\?\"), refused when any folder on the way is a link. The path is made full first
  // as GetFullPathNameW makes it ("..", "/", trailing dots and blanks).
  AnchorResult OpenFromRoot(const std::wstring& folder);
  bool IsOpen() const { return handle_.Valid(); }
  HANDLE Handle() const { return handle_.Get(); }

  // Tells what the item is; a link is kLink whatever it points to. A missing item is kDone
  // with kind kMissing; a missing folder on the way is kMissing.
  AnchorResult Inspect(const std::wstring& relative, ItemKind* kind) const;
  // Opens the folder below, refused when it or a folder on the way is a link.
  AnchorResult OpenFolder(const std::wstring& relative, AnchoredFolder* folder) const;
  // Creates the folder in its existing parent; an existing folder is kDone with
  // ERROR_ALREADY_EXISTS, a link there is kBehindLink. `folder` (may be null) receives it open.
  AnchorResult MakeFolder(const std::wstring& relative, AnchoredFolder* folder = nullptr) const;
  // Creates (or, as `existing` says, opens or empties) the file in its existing parent with
  // `access` and `share` as CreateFileW takes them, for synchronous reads and writes. A link
  // standing there is refused (kBehindLink) and left as it is.
  AnchorResult MakeFile(const std::wstring& relative, ExistingFile existing, DWORD access,
                        DWORD share, UniqueHandle* file) const;
  // Opens the existing file with `access` and `share` as CreateFileW takes them, for
  // synchronous reads and writes; a link there is refused (kBehindLink), a missing file is
  // kMissing.
  AnchorResult OpenFile(const std::wstring& relative, DWORD access, DWORD share,
                        UniqueHandle* file) const;
  // Deletes a file, its read-only attribute cleared first unless `readOnly` says to keep it
  // (a read-only file then stays: kFailed, ERROR_ACCESS_DENIED), or a link of either kind as
  // the link itself. A real folder is kWrongKind.
  AnchorResult RemoveFile(const std::wstring& relative,
                          ReadOnlyFile readOnly = ReadOnlyFile::kClear) const;
  // Deletes an empty folder, or a link of either kind as the link itself. A file is kWrongKind.
  AnchorResult RemoveEmptyFolder(const std::wstring& relative) const;
  // Lists this folder's items but "." and "..", in the order the system returns them.
  AnchorResult List(std::vector<FolderEntry>* entries) const;

 private:
  UniqueHandle handle_;
};

// Opens the folder that holds the item at the full path `path` from the volume's root as
// OpenFromRoot does, and sets `name` to the item's own name. A volume root has no parent:
// kFailed with ERROR_INVALID_NAME.
AnchorResult OpenParentFromRoot(const std::wstring& path, AnchoredFolder* parent,
                                std::wstring* name);

// Wine cannot make junctions or symbolic links (CreateSymbolicLinkW reports success and makes
// nothing, FSCTL_SET_REPARSE_POINT is not supported, and a handle opened on a Unix symbolic
// link is its target's), so tests decide which opened items stand in for links: the probe is
// asked on each item's handle instead of its reparse tag. A null probe restores the file
// system's own answer.
using LinkProbe = bool (*)(HANDLE item);
void SetLinkProbeForTesting(LinkProbe probe);
