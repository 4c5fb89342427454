// The build machine's files on Windows (and under Wine on Linux).
#include <windows.h>

#include <algorithm>
#include <set>
#include <utility>

#include "hostfs.h"
#include "scopeguard.h"
#include "stringconv.h"

namespace {

// The attributes an installer can give a file back; the rest (compression, indexing, cloud
// placeholders) belong to the build machine's file system.
constexpr uint32_t kKeptAttributes = kAttributeReadOnly | kAttributeHidden | kAttributeSystem |
                                     kAttributeDirectory | kAttributeArchive |
                                     FILE_ATTRIBUTE_NORMAL;

// Every path is handled as UTF-8 and converted to UTF-16 for the wide Windows calls.
std::wstring Wide(const std::string& path) { return Utf8ToWide(path.c_str(), path.size()); }

// The volume and file number of a folder: equal for two paths of one folder.
bool FolderIdentity(const std::string& folder, std::pair<uint64_t, uint64_t>& identity) {
  // Access 0 with backup semantics lets a folder be opened only to read its metadata; sharing
  // every mode keeps other openers unblocked.
  UniqueHandle handle(CreateFileW(Wide(folder).c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!handle || !GetFileInformationByHandle(handle.Get(), &info)) return false;
  identity.first = info.dwVolumeSerialNumber;
  // The file index is split into two 32-bit halves; together with the volume serial number it
  // identifies one folder across different paths.
  identity.second = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

// The path that `path` leads to, every link on the way resolved ("\\?\C:\..."); empty when
// it leads nowhere.
std::wstring FinalPath(const std::wstring& path) {
  UniqueHandle handle(CreateFileW(path.c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle) return std::wstring();
  // The first call may report a size larger than MAX_PATH; that size includes the terminating
  // null, so the second call fits.
  std::wstring final(MAX_PATH, L'\0');
  DWORD units = GetFinalPathNameByHandleW(handle.Get(), &final[0], MAX_PATH, FILE_NAME_NORMALIZED);
  if (units >= MAX_PATH) {
    final.resize(units);
    units = GetFinalPathNameByHandleW(handle.Get(), &final[0], units, FILE_NAME_NORMALIZED);
  }
  // A returned count that still does not fit, or a failure (0), gives an empty result: a 300-unit
  // path first returns 301, and the retry returns 300, which is kept.
  final.resize(units < final.size() ? units : 0);
  return final;
}

// Only symbolic links and junctions count as links; other reparse points are listed as ordinary
// files and folders.
bool IsLink(const WIN32_FIND_DATAW& data) {
  return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         (data.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
          data.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
}

// Lists a folder depth first into the caller's vectors, each folder before its contents, and stops
// at the first error with error_ set.
class FolderWalk {
 public:
  FolderWalk(const std::string& root, std::vector<TreeEntry>& entries,
             std::vector<std::string>& leftOut, std::string& error)
      : root_(FinalPath(Wide(root))), entries_(entries), leftOut_(leftOut), error_(error) {}

  // `prefix` builds the entry names with "/" separators, while `path` uses "\\".
  bool Walk(const std::string& folder, const std::string& prefix) {
    std::pair<uint64_t, uint64_t> identity;
    if (!FolderIdentity(folder, identity)) {
      error_ = "cannot read the folder " + folder;
      return false;
    }
    // A folder whose identity is already open is an ancestor still being walked, so going on would
    // never end.
    if (!open_.insert(identity).second) {
      error_ = "folder contains itself through a mount: " + folder;
      return false;
    }
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((Wide(folder) + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
      error_ = "cannot read the folder " + folder;
      return false;
    }
    auto close = MakeScopeGuard([find] { FindClose(find); });
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      TreeEntry entry;
      entry.name = prefix + WideToUtf8(name);
      entry.path = folder + "\\" + WideToUtf8(name);
      if (IsLink(data)) {
        if (!LeaveOutLink(entry.name, entry.path)) return false;
        continue;
      }
      entry.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      entry.size = entry.folder ? 0 : (static_cast<uint64_t>(data.nFileSizeHigh) << 32) |
                                          data.nFileSizeLow;
      // The write time is kept as the 64-bit FILETIME count.
      entry.modified = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                       data.ftLastWriteTime.dwLowDateTime;
      entry.attributes = data.dwFileAttributes & kKeptAttributes;
      entries_.push_back(entry);
      // A failure deep in the tree ends the whole walk; the identity erased below is dropped only
      // after a successful walk.
      if (entry.folder && !Walk(entry.path, entry.name + "/")) return false;
    } while (FindNextFileW(find, &data));
    open_.erase(identity);
    return true;
  }

 private:
  // A link inside the folder is left out: its target is listed where it lies.
  bool LeaveOutLink(const std::string& name, const std::string& path) {
    const std::wstring target = FinalPath(Wide(path));
    // An unresolved root (empty) makes every link fail.
    if (target.empty() || root_.empty()) {
      error_ = "the link " + path + " leads nowhere";
      return false;
    }
    const std::wstring inside = root_ + L"\\";
    // Within means equal to the root or starting with the root and a backslash, ignoring case: for
    // the root C:\pkg, C:\pkg\bin passes and C:\pkg2 does not.
    const bool within =
        CompareStringOrdinal(target.c_str(), -1, root_.c_str(), -1, TRUE) == CSTR_EQUAL ||
        (target.size() > inside.size() &&
         CompareStringOrdinal(target.c_str(), static_cast<int>(inside.size()), inside.c_str(),
                              static_cast<int>(inside.size()), TRUE) == CSTR_EQUAL);
    if (!within) {
      error_ = "the link " + path + " leads out of the folder, to " + WideToUtf8(target) +
               ": nothing outside the folder is packed";
      return false;
    }
    leftOut_.push_back(name);
    return true;
  }

  const std::wstring root_;  // the listed folder with its links resolved
  // References to the caller's vectors and message, which must outlive the walk.
  std::vector<TreeEntry>& entries_;
  std::vector<std::string>& leftOut_;
  std::string& error_;
  std::set<std::pair<uint64_t, uint64_t>> open_;  // the folders being walked
};

}  // namespace

// Any failure to read the attributes, not only a missing path, gives kMissing.
PathKind KindOfPath(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::kMissing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::kFolder : PathKind::kFile;
}

bool ListTree(const std::string& folder, std::vector<TreeEntry>& entries,
              std::vector<std::string>& leftOut, std::string& error) {
  if (KindOfPath(folder) != PathKind::kFolder) {
    error = "not a folder: " + folder;
    return false;
  }
  const bool listed = FolderWalk(folder, entries, leftOut, error).Walk(folder, "");
  // Sorted so the links left out are reported in name order whatever the order of the find calls.
  std::sort(leftOut.begin(), leftOut.end());
  return listed;
}

StdioFile OpenStdioFile(const std::string& path, const char* mode) {
  const std::string narrowMode = mode;
  return StdioFile(_wfopen(Wide(path).c_str(), Wide(narrowMode).c_str()));
}

// Write-through returns only after the move has reached the disk.
bool MoveFileOver(const std::string& from, const std::string& to, std::string& error) {
  if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  error = "cannot write " + to;
  return false;
}

// A failure to delete is ignored.
void RemoveFile(const std::string& path) { DeleteFileW(Wide(path).c_str()); }

bool MakeFolder(const std::string& path, std::string& error) {
  // A folder that already exists counts as made.
  if (CreateDirectoryW(Wide(path).c_str(), nullptr) || KindOfPath(path) == PathKind::kFolder) {
    return true;
  }
  error = "cannot create the folder " + path;
  return false;
}

std::string BaseName(const std::string& path) {
  // Both separators are accepted.
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

uint64_t UsableMemory() {
  MEMORYSTATUSEX status = {};
  status.dwLength = sizeof(status);
  // Falls back to 1 GiB when the query fails; otherwise half the physical memory or five eighths
  // of the virtual address space, whichever is smaller: with 16 GiB of RAM and a 2 GiB address
  // space that gives 1.25 GiB.
  if (!GlobalMemoryStatusEx(&status)) return static_cast<uint64_t>(1) << 30;
  // Some of a 32-bit process's address space holds the program, its heap and the output.
  return std::min<uint64_t>(status.ullTotalPhys / 2, status.ullTotalVirtual / 8 * 5);
}
