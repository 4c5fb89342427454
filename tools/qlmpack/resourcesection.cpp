/*
 * Reads a resource directory from an image into a ResourceTree and writes a tree back as section
 * bytes. TreeReader walks the type, name and language levels through the ImageReader, sharing one
 * entry count and one byte budget across all directories. ReadResourceTree refuses any tree whose
 * levels are not directory, directory, data. AppendResourceSection first sums every table size,
 * then writes the tables level by level, the strings, the data entries and the data. The layout
 * therefore depends only on the tree's map order.
 */
#include "resourcesection.h"

#include "littleendian.h"

namespace {

// Byte sizes of a directory header, a directory entry and a data entry.
constexpr uint32_t kDirectorySize = 16;
constexpr uint32_t kEntrySize = 8;
constexpr uint32_t kDataEntrySize = 16;
// In a name field it marks a string offset; in a target it marks a subdirectory.
constexpr uint32_t kHighBit = 0x80000000;
// Far more entries, in all directories together, than any program has; keeps damaged counts
// from reading on and on.
constexpr uint32_t kMaxEntries = 0x10000;

struct Entry {
  ResourceId id;
  uint32_t target;  // offset of the subdirectory or data entry, with the high bit for a directory
};

class TreeReader {
 public:
  TreeReader(const ImageReader& read, uint32_t rva, uint64_t maxBytes)
      : read_(read), rva_(rva), bytesLeft_(maxBytes) {}

  // The count is the named entries (offset 12) plus the numbered entries (offset 14), at most
  // 131070. Each count is charged to entriesLeft_ before its table is read, so all directories
  // together read at most kMaxEntries entries. Offsets are relative to the section's rva_.
  bool Entries(uint32_t offset, std::vector<Entry>& entries) {
    std::string header;
    if (!read_(rva_ + offset, kDirectorySize, header)) return false;
    const uint32_t count = static_cast<uint32_t>(LoadLittleEndian(header, 12, 2) +
                                                 LoadLittleEndian(header, 14, 2));
    std::string table;
    if (count > entriesLeft_ ||
        !read_(rva_ + offset + kDirectorySize, count * kEntrySize, table)) {
      return false;
    }
    entriesLeft_ -= count;
    for (uint32_t i = 0; i < count; ++i) {
      // Without the high bit, the low 16 bits are the numeric id.
      const uint32_t name = static_cast<uint32_t>(LoadLittleEndian(table, i * kEntrySize, 4));
      Entry entry;
      entry.target = static_cast<uint32_t>(LoadLittleEndian(table, i * kEntrySize + 4, 4));
      if (name & kHighBit) {
        if (!Name(name & ~kHighBit, entry.id.name)) return false;
      } else {
        entry.id.number = static_cast<uint16_t>(name);
      }
      entries.push_back(entry);
    }
    return true;
  }

  // A data entry holds an RVA at offset 0, a size at 4 and a code page at 8. That RVA is absolute
  // rather than relative to rva_. The size is spent from the budget before anything is read.
  bool Data(uint32_t offset, ResourceData& data) {
    std::string entry;
    if (!read_(rva_ + offset, kDataEntrySize, entry)) return false;
    data.codePage = static_cast<uint32_t>(LoadLittleEndian(entry, 8, 4));
    const uint32_t size = static_cast<uint32_t>(LoadLittleEndian(entry, 4, 4));
    return Spend(size) &&
           read_(static_cast<uint32_t>(LoadLittleEndian(entry, 0, 4)), size, data.bytes);
  }

 private:
  // Reads a string that a 16-bit count of UTF-16 units prefixes; its units times 2 bytes are spent
  // from the budget.
  bool Name(uint32_t offset, std::u16string& name) {
    std::string length;
    std::string text;
    if (!read_(rva_ + offset, 2, length)) return false;
    const uint32_t units = static_cast<uint32_t>(LoadLittleEndian(length, 0, 2));
    if (!Spend(units * 2) || !read_(rva_ + offset + 2, units * 2, text)) return false;
    for (uint32_t i = 0; i < units; ++i) {
      name.push_back(static_cast<char16_t>(LoadLittleEndian(text, i * 2, 2)));
    }
    return true;
  }

  // Fails once the names and data read so far would exceed maxBytes.
  bool Spend(uint64_t bytes) {
    if (bytes > bytesLeft_) return false;
    bytesLeft_ -= bytes;
    return true;
  }

  const ImageReader& read_;
  uint32_t rva_;
  uint64_t bytesLeft_;
  uint32_t entriesLeft_ = kMaxEntries;
};

bool IsDirectory(const Entry& entry) { return (entry.target & kHighBit) != 0; }

void AppendDirectory(std::string& out, uint16_t named, uint16_t numbered) {
  out.append(12, '\0');  // characteristics, time stamp, version
  AppendLittleEndian(out, named, 2);
  AppendLittleEndian(out, numbered, 2);
}

// Named entries must precede numbered ones in a directory. ResourceId's order puts names first, so
// these counts match the order in which the entries are written.
template <typename Map>
void AppendDirectoryOf(std::string& out, const Map& entries) {
  uint16_t named = 0;
  for (const auto& entry : entries) named += entry.first.name.empty() ? 0 : 1;
  AppendDirectory(out, named, static_cast<uint16_t>(entries.size() - named));
}

// Pads `out` so that its length from `start` on is a multiple of `alignment`.
void Align(std::string& out, size_t start, size_t alignment) {
  // For example, with 13 bytes since start and alignment 8 it adds (8 - 5) % 8 = 3 bytes; with 16
  // bytes it adds 0.
  out.append((alignment - (out.size() - start) % alignment) % alignment, '\0');
}

}  // namespace

bool ReadResourceTree(const ImageReader& read, uint32_t rva, uint64_t maxBytes,
                      ResourceTree& tree) {
  TreeReader reader(read, rva, maxBytes);
  std::vector<Entry> types;
  if (!reader.Entries(0, types)) return false;
  for (const Entry& type : types) {
    std::vector<Entry> names;
    // A type entry that points at a data entry rather than a directory counts as damage.
    if (!IsDirectory(type) || !reader.Entries(type.target & ~kHighBit, names)) return false;
    for (const Entry& name : names) {
      std::vector<Entry> languages;
      if (!IsDirectory(name) || !reader.Entries(name.target & ~kHighBit, languages)) return false;
      for (const Entry& language : languages) {
        ResourceData data;
        // Language entries must be numbered and point at data entries, since the tree keys
        // languages by uint16_t.
        if (IsDirectory(language) || !language.id.name.empty() ||
            !reader.Data(language.target, data)) {
          return false;
        }
        // A repeated id overwrites the data read for the earlier one.
        tree[type.id][name.id][language.id.number] = std::move(data);
      }
    }
  }
  return true;
}

void AppendResourceSection(const ResourceTree& tree, uint32_t rva, std::string& out) {
  // Sizes first, so that every offset is known when the tables are written.
  uint32_t tablesSize = kDirectorySize + kEntrySize * static_cast<uint32_t>(tree.size());
  uint32_t dataCount = 0;
  uint64_t dataSize = 0;
  for (const auto& type : tree) {
    tablesSize += kDirectorySize + kEntrySize * static_cast<uint32_t>(type.second.size());
    for (const auto& name : type.second) {
      tablesSize += kDirectorySize + kEntrySize * static_cast<uint32_t>(name.second.size());
      dataCount += static_cast<uint32_t>(name.second.size());
      for (const auto& language : name.second) dataSize += language.second.bytes.size() + 8;
    }
  }

  std::string names;  // the directory strings, placed right after the tables
  // Each call appends a fresh copy of the string and returns its offset with the high bit. Calls
  // happen in writing order, so the strings lie in that order right after the tables. Their
  // offsets stay even because tablesSize is a multiple of 8 and each string has an even length.
  auto nameField = [&](const ResourceId& id) -> uint32_t {
    if (id.name.empty()) return id.number;
    const uint32_t offset = tablesSize + static_cast<uint32_t>(names.size());
    AppendLittleEndian(names, id.name.size(), 2);
    for (char16_t unit : id.name) AppendLittleEndian(names, unit, 2);
    return offset | kHighBit;
  };

  std::string tables;
  AppendDirectoryOf(tables, tree);
  // Subdirectories follow the root: first all name directories, then all language directories.
  // Each entry points at the offset that nextDirectory reaches when its turn comes.
  uint32_t nextDirectory = kDirectorySize + kEntrySize * static_cast<uint32_t>(tree.size());
  for (const auto& type : tree) {
    AppendLittleEndian(tables, nameField(type.first), 4);
    AppendLittleEndian(tables, nextDirectory | kHighBit, 4);
    nextDirectory += kDirectorySize + kEntrySize * static_cast<uint32_t>(type.second.size());
  }
  for (const auto& type : tree) {
    AppendDirectoryOf(tables, type.second);
    for (const auto& name : type.second) {
      AppendLittleEndian(tables, nameField(name.first), 4);
      AppendLittleEndian(tables, nextDirectory | kHighBit, 4);
      nextDirectory += kDirectorySize + kEntrySize * static_cast<uint32_t>(name.second.size());
    }
  }
  // The data entries follow the names, 4-aligned.
  const uint32_t entriesStart = (tablesSize + static_cast<uint32_t>(names.size()) + 3) & ~3u;
  uint32_t nextEntry = entriesStart;
  for (const auto& type : tree) {
    for (const auto& name : type.second) {
      AppendDirectory(tables, 0, static_cast<uint16_t>(name.second.size()));
      for (const auto& language : name.second) {
        AppendLittleEndian(tables, language.first, 4);
        // Language entries point at data entries, so they carry no high bit.
        AppendLittleEndian(tables, nextEntry, 4);
        nextEntry += kDataEntrySize;
      }
    }
  }

  const size_t start = out.size();
  out.reserve(start + entriesStart + kDataEntrySize * dataCount + 8 + dataSize);
  out += tables;
  out += names;
  // Pads the names up to the data entries.
  out.resize(start + entriesStart, '\0');
  // Each piece of data starts 8-aligned after the entries.
  uint64_t next = (entriesStart + kDataEntrySize * dataCount + 7) & ~static_cast<uint64_t>(7);
  for (const auto& type : tree) {
    for (const auto& name : type.second) {
      for (const auto& language : name.second) {
        AppendLittleEndian(out, rva + next, 4);
        AppendLittleEndian(out, language.second.bytes.size(), 4);
        AppendLittleEndian(out, language.second.codePage, 4);
        AppendLittleEndian(out, 0, 4);
        // This advance mirrors Align(out, start, 8) in the loop below, so each recorded offset is
        // where that data actually lands.
        next = (next + language.second.bytes.size() + 7) & ~static_cast<uint64_t>(7);
      }
    }
  }
  for (const auto& type : tree) {
    for (const auto& name : type.second) {
      for (const auto& language : name.second) {
        Align(out, start, 8);
        out += language.second.bytes;
      }
    }
  }
}
