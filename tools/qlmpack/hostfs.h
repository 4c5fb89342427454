// The build machine's files as qlmpack sees them, over UTF-8 paths: one implementation on
// Windows (hostfs_windows.cpp), one on Linux (hostfs_posix.cpp). Failures come back as false
// with a one-line message in `error`.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// Windows file attributes, the form that archives store and installers set.
constexpr uint32_t kAttributeReadOnly = 0x01;
constexpr uint32_t kAttributeHidden = 0x02;
constexpr uint32_t kAttributeSystem = 0x04;
constexpr uint32_t kAttributeDirectory = 0x10;
constexpr uint32_t kAttributeArchive = 0x20;

// One file or folder beneath a listed folder.
struct TreeEntry {
  std::string name;  // relative to the listed folder, components joined by "/", UTF-8
  std::string path;  // the path to open it by
  bool folder = false;
  uint64_t size = 0;
  uint64_t modified = 0;  // last write time in 100 ns units since 1601 (a Windows FILETIME)
  uint32_t attributes = 0;
};

enum class PathKind { kMissing, kFile, kFolder };
PathKind KindOfPath(const std::string& path);

// Every file and folder beneath `folder`, in no particular order, each once. Links (symbolic
// links and junctions) are never followed, so nothing outside the folder is read and nothing
// reached twice through links is listed twice: a link that leads to a place inside the folder
// is left out (what it leads to is listed at its own place) and its name goes to `leftOut`;
// a link that leads out of the folder, or nowhere, is an error naming it, and so is anything
// that is neither file nor folder (a FIFO, a socket, a device).
bool ListTree(const std::string& folder, std::vector<TreeEntry>& entries,
              std::vector<std::string>& leftOut, std::string& error);

// The warning for a link that ListTree left out of the folder packed as `what`.
std::string LeftOutLinkWarning(const std::string& what, const std::string& name);

// Owns a C stream opened for binary reading or writing.
class StdioFile {
 public:
  StdioFile() = default;
  explicit StdioFile(std::FILE* file) : file_(file) {}
  StdioFile(const StdioFile&) = delete;
  StdioFile& operator=(const StdioFile&) = delete;
  StdioFile(StdioFile&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}
  StdioFile& operator=(StdioFile&& other) noexcept {
    if (this != &other) {
      Close();
      file_ = std::exchange(other.file_, nullptr);
    }
    return *this;
  }
  ~StdioFile() { Close(); }
  std::FILE* Get() const { return file_; }
  explicit operator bool() const { return file_ != nullptr; }
  // Closes the stream; false when buffered data could not be written.
  bool Close() {
    std::FILE* file = file_;
    file_ = nullptr;
    return file == nullptr || std::fclose(file) == 0;
  }

 private:
  std::FILE* file_ = nullptr;
};

// `mode` as for fopen ("rb" or "wb").
StdioFile OpenStdioFile(const std::string& path, const char* mode);

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);
bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& error);
// Puts `from` in the place of `to`, replacing a file that is there.
bool MoveFileOver(const std::string& from, const std::string& to, std::string& error);
void RemoveFile(const std::string& path);
// Creates the folder unless it exists (its parent must).
bool MakeFolder(const std::string& path, std::string& error);

// Removes a temporary file on every way out unless it is kept.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  ~TemporaryFile() {
    if (!path_.empty()) RemoveFile(path_);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& Path() const { return path_; }
  void Keep() { path_.clear(); }

 private:
  std::string path_;
};

// The last component of a path ("/" and, on Windows, "\" separate components).
std::string BaseName(const std::string& path);

// Bytes of memory the encoder may plan with: a share of the machine's memory, and on a 32-bit
// build no more than its address space holds.
uint64_t UsableMemory();
