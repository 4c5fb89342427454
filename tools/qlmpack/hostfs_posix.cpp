// The build machine's files on Linux. Attributes and times are those that Wine shows Windows
// programs for the same files, so that qlmpack writes the same archive whether it runs here or
// as qlmpack.exe under Wine: folders and files without any write permission are read-only,
// names that begin with "." are hidden, hidden and system bits that Wine (or Samba) stored in
// the "user.DOSATTRIB" extended attribute count too, and every file has the archive bit.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <utility>

#include "hostfs.h"

namespace {

// Seconds between 1601-01-01 (FILETIME's origin) and 1970-01-01.
constexpr int64_t kUnixEpochInFileTime = 11644473600;

std::string SystemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

uint32_t StoredDosAttributes(const std::string& path) {
  char value[32];
  const ssize_t length = getxattr(path.c_str(), "user.DOSATTRIB", value, sizeof(value) - 1);
  if (length < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X')) return 0;
  value[length] = '\0';
  return static_cast<uint32_t>(std::strtoul(value + 2, nullptr, 16)) &
         (kAttributeHidden | kAttributeSystem);
}

TreeEntry EntryOf(const std::string& name, const std::string& path, const struct stat& info) {
  TreeEntry entry;
  entry.name = name;
  entry.path = path;
  entry.folder = S_ISDIR(info.st_mode);
  entry.size = entry.folder ? 0 : static_cast<uint64_t>(info.st_size);
  entry.modified = static_cast<uint64_t>(
      (static_cast<int64_t>(info.st_mtim.tv_sec) + kUnixEpochInFileTime) * 10000000 +
      info.st_mtim.tv_nsec / 100);
  entry.attributes = entry.folder ? kAttributeDirectory : kAttributeArchive;
  if (!(info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) entry.attributes |= kAttributeReadOnly;
  if (BaseName(name)[0] == '.') entry.attributes |= kAttributeHidden;
  entry.attributes |= StoredDosAttributes(path);
  return entry;
}

// What a path that is neither file, folder nor link is, for the error that names it.
const char* SpecialKind(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "neither a file nor a folder";
}

// The path with every link resolved; empty when it leads nowhere.
std::string ResolvedPath(const std::string& path) {
  std::unique_ptr<char, void (*)(void*)> resolved(realpath(path.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

class FolderWalk {
 public:
  FolderWalk(const std::string& root, std::vector<TreeEntry>& entries,
             std::vector<std::string>& leftOut, std::string& error)
      : root_(ResolvedPath(root)), entries_(entries), leftOut_(leftOut), error_(error) {}

  bool Walk(const std::string& folder, const std::string& prefix, const struct stat& info) {
    const std::pair<dev_t, ino_t> identity(info.st_dev, info.st_ino);
    if (!open_.insert(identity).second) {
      error_ = "folder contains itself through a mount: " + folder;
      return false;
    }
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), &closedir);
    if (!dir) {
      error_ = SystemError("cannot read the folder", folder);
      return false;
    }
    while (const dirent* item = readdir(dir.get())) {
      const std::string name = item->d_name;
      if (name == "." || name == "..") continue;
      const std::string path = folder + "/" + name;
      struct stat child;
      if (lstat(path.c_str(), &child) != 0) {
        error_ = SystemError("cannot read", path);
        return false;
      }
      if (S_ISLNK(child.st_mode)) {
        if (!LeaveOutLink(prefix + name, path)) return false;
        continue;
      }
      if (!S_ISDIR(child.st_mode) && !S_ISREG(child.st_mode)) {
        error_ = path + " is " + SpecialKind(child.st_mode) + ", which cannot be packed";
        return false;
      }
      entries_.push_back(EntryOf(prefix + name, path, child));
      if (S_ISDIR(child.st_mode) && !Walk(path, prefix + name + "/", child)) return false;
    }
    open_.erase(identity);
    return true;
  }

 private:
  // A link inside the folder is left out: its target is listed where it lies.
  bool LeaveOutLink(const std::string& name, const std::string& path) {
    const std::string target = ResolvedPath(path);
    if (target.empty()) {
      error_ = "the link " + path + " leads nowhere";
      return false;
    }
    if (target != root_ && target.compare(0, root_.size() + 1, root_ + "/") != 0) {
      error_ = "the link " + path + " leads out of the folder, to " + target +
               ": nothing outside the folder is packed";
      return false;
    }
    leftOut_.push_back(name);
    return true;
  }

  const std::string root_;  // the listed folder with its links resolved
  std::vector<TreeEntry>& entries_;
  std::vector<std::string>& leftOut_;
  std::string& error_;
  std::set<std::pair<dev_t, ino_t>> open_;  // the folders being walked, to find mount loops
};

}  // namespace

PathKind KindOfPath(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return PathKind::kMissing;
  return S_ISDIR(info.st_mode) ? PathKind::kFolder : PathKind::kFile;
}

bool ListTree(const std::string& folder, std::vector<TreeEntry>& entries,
              std::vector<std::string>& leftOut, std::string& error) {
  struct stat info;
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    error = "not a folder: " + folder;
    return false;
  }
  const bool listed = FolderWalk(folder, entries, leftOut, error).Walk(folder, "", info);
  std::sort(leftOut.begin(), leftOut.end());
  return listed;
}

StdioFile OpenStdioFile(const std::string& path, const char* mode) {
  return StdioFile(std::fopen(path.c_str(), mode));
}

bool MoveFileOver(const std::string& from, const std::string& to, std::string& error) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  error = SystemError("cannot write", to);
  return false;
}

void RemoveFile(const std::string& path) { unlink(path.c_str()); }

bool MakeFolder(const std::string& path, std::string& error) {
  if (mkdir(path.c_str(), 0777) == 0) return true;
  const std::string message = SystemError("cannot create the folder", path);
  if (KindOfPath(path) == PathKind::kFolder) return true;
  error = message;
  return false;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

uint64_t UsableMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return static_cast<uint64_t>(1) << 31;
  const uint64_t half = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / 2;
  return sizeof(void*) == 4 ? std::min<uint64_t>(half, static_cast<uint64_t>(5) << 29) : half;
}
