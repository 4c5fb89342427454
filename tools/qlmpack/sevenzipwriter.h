// The 7z archive container around folders that are already compressed: the signature
// header, the packed streams and a plain (uncompressed) header with the item list.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "blockencoder.h"

struct ArchiveItem {
  std::string name;  // "/"-separated, UTF-8, checked
  bool folder = false;
  uint64_t size = 0;  // 0 for folders and empty files, which have no stream
  uint32_t crc = 0;
  uint64_t modified = 0;  // FILETIME
  uint32_t attributes = 0;
};

// One solid folder: LZMA2, after the x86 branch converter when `x86` is set, holding the data
// of `itemCount` items.
struct ArchiveFolder {
  EncodedFolder coded;
  bool x86 = false;
  size_t itemCount = 0;
};

// The archive's bytes. The items with data come in folder order (the first folder's items,
// then the next folder's); items without data may stand anywhere.
std::string WriteSevenZip(const std::vector<ArchiveFolder>& folders,
                          const std::vector<ArchiveItem>& items);
