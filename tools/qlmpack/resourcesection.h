// The resource directory of a Windows program (its ".rsrc" section): read into a tree, changed,
// and written back in one fixed layout, so that equal trees give equal bytes.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "resourceid.h"

struct ResourceData {
  std::string bytes;
  uint32_t codePage = 0;
};

// type → name → language → data
using ResourceTree = std::map<ResourceId, std::map<ResourceId, std::map<uint16_t, ResourceData>>>;

// Finds `size` bytes of the image at relative virtual address `rva`; false when they lie
// outside the image's data.
using ImageReader = std::function<bool(uint32_t rva, uint32_t size, std::string& bytes)>;

// Reads the directory that starts at `rva`; false when it is damaged. The entries and the
// bytes of names and data that it reads are limited (at most `maxBytes` of these), so that
// entries that share one directory or one piece of data cannot multiply what it reads.
bool ReadResourceTree(const ImageReader& read, uint32_t rva, uint64_t maxBytes,
                      ResourceTree& tree);

// Appends the section bytes for a directory placed at `rva` to `out`: the directory tables,
// the names, the data entries and the data, each piece of data aligned to 8 bytes.
void AppendResourceSection(const ResourceTree& tree, uint32_t rva, std::string& out);
