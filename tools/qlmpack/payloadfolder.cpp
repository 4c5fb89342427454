/*
 * Builds a 7z payload from a folder. It lists the tree, refuses unsafe names and names that differ
 * only in case, and reads the start of each non-empty file to find x86 programs. Items are ordered
 * as folders and empty files first, then programs, then other files, with name order kept inside
 * each rank. The programs are encoded as one LZMA2 folder through the x86 filter and the other
 * files as a second folder. FileSequence streams each group's files and fills in each item's CRC
 * before WriteSevenZip writes the archive.
 */
#include "payloadfolder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "7zCrc.h"
#include "blockencoder.h"
#include "hostfs.h"
#include "littleendian.h"
#include "payloadnames.h"
#include "sevenzipwriter.h"

namespace {

// Enough bytes to reach the PE signature in ordinary programs; a PE header placed beyond it is not
// detected.
constexpr size_t kProgramHeaderSize = 4096;

// Windows programs (PE) and ELF files for x86 or x86-64: machine code the branch converter
// suits.
bool IsX86Program(const std::string& header) {
  // The ELF machine field lies at offset 18; the two accepted values are those the file comment
  // calls x86 and x86-64.
  if (header.size() >= 20 && header.compare(0, 4, "\x7F" "ELF") == 0) {
    const uint64_t machine = LoadLittleEndian(header, 18, 2);
    return machine == 3 || machine == 62;
  }
  // At least 0x40 bytes, so the 4-byte header offset at 0x3C lies within the header.
  if (header.size() < 0x40 || header[0] != 'M' || header[1] != 'Z') return false;
  const uint64_t pe = LoadLittleEndian(header, 0x3C, 4);
  // The bound keeps the 4-byte signature and the 2-byte machine field that follows it inside the
  // header: with 4096 bytes read, an offset up to 4090 passes.
  if (pe > header.size() - 6 || header.compare(static_cast<size_t>(pe), 4, "PE\0\0", 4) != 0) {
    return false;
  }
  const uint64_t machine = LoadLittleEndian(header, static_cast<size_t>(pe) + 4, 2);
  return machine == 0x14C || machine == 0x8664;
}

bool ReadHeader(const TreeEntry& entry, std::string& header, std::string& error) {
  StdioFile file = OpenStdioFile(entry.path, "rb");
  if (!file) {
    error = "cannot read " + entry.path;
    return false;
  }
  header.resize(kProgramHeaderSize);
  // A file shorter than 4096 bytes gives a shorter header.
  header.resize(std::fread(&header[0], 1, header.size(), file.Get()));
  return true;
}

// The files of one folder, one after the other, with each file's CRC taken on the way.
class FileSequence : public FolderSource {
 public:
  FileSequence(std::vector<ArchiveItem*> items, std::vector<std::string> paths)
      : items_(std::move(items)), paths_(std::move(paths)) {}

  // Returns true with got 0 only when every file is finished. A call may end one file without
  // returning its bytes and go on to the next. For a 10-byte file and a 64-byte buffer, the first
  // call asks for 11 bytes and gets 10. The next call asks for 1 byte and gets 0, which stores the
  // CRC and opens the next file.
  bool Read(uint8_t* buffer, size_t size, size_t& got, std::string& error) override {
    got = 0;
    while (got == 0 && next_ < items_.size()) {
      ArchiveItem& item = *items_[next_];
      if (!file_) {
        file_ = OpenStdioFile(paths_[next_], "rb");
        if (!file_) {
          error = "cannot read " + paths_[next_];
          return false;
        }
        done_ = 0;
        crc_ = CRC_INIT_VAL;
      }
      // One byte more than the file should have tells a file that grew.
      const size_t want = static_cast<size_t>(std::min<uint64_t>(size, item.size - done_ + 1));
      got = std::fread(buffer, 1, want, file_.Get());
      // More bytes than the listed size means that the file grew after it was listed.
      if (std::ferror(file_.Get()) || done_ + got > item.size) {
        error = paths_[next_] + " changed while it was packed";
        return false;
      }
      crc_ = CrcUpdate(crc_, buffer, got);
      done_ += got;
      if (got == 0 || done_ == item.size) {
        // End of file before the listed size means that the file shrank.
        if (done_ != item.size) {
          error = paths_[next_] + " changed while it was packed";
          return false;
        }
        if (got == 0) {
          item.crc = CRC_GET_DIGEST(crc_);
          file_.Close();
          ++next_;
        }
      }
    }
    return true;
  }

 private:
  std::vector<ArchiveItem*> items_;
  std::vector<std::string> paths_;
  size_t next_ = 0;
  StdioFile file_;
  uint64_t done_ = 0;
  uint32_t crc_ = CRC_INIT_VAL;
};

// An empty group adds no folder, so the archive holds zero, one or two folders.
bool EncodeFolder(std::vector<ArchiveItem*> items, std::vector<std::string> paths, bool x86,
                  std::vector<ArchiveFolder>& folders, std::string& error) {
  if (items.empty()) return true;
  uint64_t size = 0;
  for (const ArchiveItem* item : items) size += item->size;
  ArchiveFolder folder;
  folder.x86 = x86;
  folder.itemCount = items.size();
  FileSequence files(std::move(items), std::move(paths));
  // Built in every case but read only when x86 is set.
  X86FilterSource filtered(files);
  FolderSource& source = x86 ? static_cast<FolderSource&>(filtered) : files;
  if (!EncodeLzma2Blocks(source, size, folder.coded, error)) return false;
  // The encoder's count of unpacked bytes must equal the listed sizes, or the archive's entries
  // would disagree with its data.
  if (folder.coded.unpackedSize != size) {
    error = "a file of the payload changed while it was packed";
    return false;
  }
  folders.push_back(std::move(folder));
  return true;
}

}  // namespace

bool BuildFolderPayload(const std::string& folder, std::string& archive, PayloadSummary& summary,
                        std::vector<std::string>& warnings, std::string& error) {
  std::vector<TreeEntry> entries;
  std::vector<std::string> leftOut;
  if (!ListTree(folder, entries, leftOut, error)) return false;
  // Name order makes the archive independent of the order in which ListTree finds the files.
  std::sort(entries.begin(), entries.end(),
            [](const TreeEntry& a, const TreeEntry& b) { return a.name < b.name; });
  std::vector<std::string> names;
  for (const TreeEntry& entry : entries) {
    const std::string reason = UnsafeNameReason(entry.name);
    if (!reason.empty()) {
      error = "the payload cannot carry \"" + entry.name + "\" (" + reason + ")";
      return false;
    }
    names.push_back(entry.name);
  }
  const std::string collision = CaseCollision(names);
  if (!collision.empty()) {
    error = "the payload has names that differ only in case, one file on Windows: " + collision;
    return false;
  }
  for (const std::string& link : leftOut) warnings.push_back(LeftOutLinkWarning("payload", link));

  // Folders and empty files first, then the programs, then the other files.
  enum Rank { kNoData, kProgram, kOther };
  std::vector<std::pair<Rank, const TreeEntry*>> ranked;
  for (const TreeEntry& entry : entries) {
    Rank rank = kNoData;
    // Folders and empty files need no read and carry no data.
    if (!entry.folder && entry.size != 0) {
      std::string header;
      if (!ReadHeader(entry, header, error)) return false;
      rank = IsX86Program(header) ? kProgram : kOther;
    }
    ranked.emplace_back(rank, &entry);
  }
  // A stable sort keeps name order within each rank.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ArchiveItem> items;
  for (const auto& candidate : ranked) {
    const TreeEntry& entry = *candidate.second;
    ArchiveItem item;
    item.name = entry.name;
    item.folder = entry.folder;
    item.size = entry.size;
    item.modified = entry.modified;
    item.attributes = entry.attributes;
    items.push_back(item);
  }
  // Index 0 holds the programs and index 1 the other files; the pointers point into items, which
  // is complete before this loop and is not resized afterwards.
  std::vector<ArchiveItem*> groups[2];
  std::vector<std::string> paths[2];
  // ranked[i] and items[i] describe the same entry because items was built in ranked order.
  for (size_t i = 0; i < items.size(); ++i) {
    if (ranked[i].first == kNoData) continue;
    const int group = ranked[i].first == kProgram ? 0 : 1;
    groups[group].push_back(&items[i]);
    paths[group].push_back(ranked[i].second->path);
  }
  // The CRC table must exist before FileSequence calls CrcUpdate.
  CrcGenerateTable();
  std::vector<ArchiveFolder> folders;
  if (!EncodeFolder(groups[0], paths[0], true, folders, error) ||
      !EncodeFolder(groups[1], paths[1], false, folders, error)) {
    return false;
  }
  // The items now carry the CRCs that FileSequence stored while encoding.
  archive = WriteSevenZip(folders, items);
  summary = PayloadSummary();
  for (const ArchiveItem& item : items) {
    summary.files += item.folder ? 0 : 1;
    summary.unpacked += item.size;
  }
  summary.packed = archive.size();
  return true;
}
