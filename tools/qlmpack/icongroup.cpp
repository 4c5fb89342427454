#include "icongroup.h"

#include "hostfs.h"
#include "littleendian.h"

namespace {

constexpr size_t kDirectorySize = 6;  // reserved, type (1 for icons), count
constexpr size_t kFileEntrySize = 16;  // ends with the image's 32-bit file offset
// A group entry is the file entry's first 12 bytes (size, colours, planes, bits, bytes) and
// the image's 16-bit resource number.
constexpr size_t kSharedEntryPart = 12;

}  // namespace

bool BuildIconGroup(const std::string& path, uint16_t groupId, std::vector<PackResource>& out,
                    std::string& error) {
  std::string file;
  if (!ReadWholeFile(path, file, error)) return false;
  const size_t count = file.size() >= kDirectorySize ? LoadLittleEndian(file, 4, 2) : 0;
  if (count == 0 || LoadLittleEndian(file, 0, 2) != 0 || LoadLittleEndian(file, 2, 2) != 1 ||
      file.size() < kDirectorySize + count * kFileEntrySize) {
    error = "not an icon file: " + path;
    return false;
  }
  PackResource group{ResourceId::Number(kIconGroupType), ResourceId::Number(groupId),
                     file.substr(0, kDirectorySize)};
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = kDirectorySize + i * kFileEntrySize;
    const uint64_t bytes = LoadLittleEndian(file, entry + 8, 4);
    const uint64_t offset = LoadLittleEndian(file, entry + 12, 4);
    if (offset > file.size() || bytes > file.size() - offset) {
      error = "damaged icon file: " + path;
      return false;
    }
    const uint16_t number = static_cast<uint16_t>(i + 1);
    out.push_back({ResourceId::Number(kIconType), ResourceId::Number(number),
                   file.substr(static_cast<size_t>(offset), static_cast<size_t>(bytes))});
    group.bytes.append(file, entry, kSharedEntryPart);
    AppendLittleEndian(group.bytes, number, 2);
  }
  out.push_back(std::move(group));
  return true;
}
