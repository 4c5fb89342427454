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

std::wstring Wide(const std::string& path) { return Utf8ToWide(path.c_str(), path.size()); }

// The volume and file number of a folder: equal for two paths of one folder.
bool FolderIdentity(const std::string& folder, std::pair<uint64_t, uint64_t>& identity) {
  UniqueHandle handle(CreateFileW(Wide(folder).c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!handle || !GetFileInformationByHandle(handle.Get(), &info)) return false;
  identity.first = info.dwVolumeSerialNumber;
  identity.second = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

class FolderWalk {
 public:
  FolderWalk(std::vector<TreeEntry>& entries, std::string& error)
      : entries_(entries), error_(error) {}

  bool Walk(const std::string& folder, const std::string& prefix) {
    std::pair<uint64_t, uint64_t> identity;
    if (!FolderIdentity(folder, identity)) {
      error_ = "cannot read the folder " + folder;
      return false;
    }
    if (!open_.insert(identity).second) {
      error_ = "folder contains itself through a link: " + folder;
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
      entry.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      entry.size = entry.folder ? 0 : (static_cast<uint64_t>(data.nFileSizeHigh) << 32) |
                                          data.nFileSizeLow;
      entry.modified = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                       data.ftLastWriteTime.dwLowDateTime;
      entry.attributes = data.dwFileAttributes & kKeptAttributes;
      entries_.push_back(entry);
      if (entry.folder && !Walk(entry.path, entry.name + "/")) return false;
    } while (FindNextFileW(find, &data));
    open_.erase(identity);
    return true;
  }

 private:
  std::vector<TreeEntry>& entries_;
  std::string& error_;
  std::set<std::pair<uint64_t, uint64_t>> open_;  // the folders being walked
};

}  // namespace

PathKind KindOfPath(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::kMissing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::kFolder : PathKind::kFile;
}

bool ListTree(const std::string& folder, std::vector<TreeEntry>& entries, std::string& error) {
  if (KindOfPath(folder) != PathKind::kFolder) {
    error = "not a folder: " + folder;
    return false;
  }
  return FolderWalk(entries, error).Walk(folder, "");
}

StdioFile OpenStdioFile(const std::string& path, const char* mode) {
  const std::string narrowMode = mode;
  return StdioFile(_wfopen(Wide(path).c_str(), Wide(narrowMode).c_str()));
}

bool MoveFileOver(const std::string& from, const std::string& to, std::string& error) {
  if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  error = "cannot write " + to;
  return false;
}

void RemoveFile(const std::string& path) { DeleteFileW(Wide(path).c_str()); }

bool MakeFolder(const std::string& path, std::string& error) {
  if (CreateDirectoryW(Wide(path).c_str(), nullptr) || KindOfPath(path) == PathKind::kFolder) {
    return true;
  }
  error = "cannot create the folder " + path;
  return false;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

uint64_t UsableMemory() {
  MEMORYSTATUSEX status = {};
  status.dwLength = sizeof(status);
  if (!GlobalMemoryStatusEx(&status)) return static_cast<uint64_t>(1) << 30;
  // Some of a 32-bit process's address space holds the program, its heap and the output.
  return std::min<uint64_t>(status.ullTotalPhys / 2, status.ullTotalVirtual / 8 * 5);
}
