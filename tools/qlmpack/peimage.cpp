/*
 * Adds resources to a PE image held in a string, and lists the resources it has. Headers::Parse
 * validates the DOS and PE headers, the data directories up to the certificate entry and the
 * section table, and keeps the offsets the other steps use. AddResources then drops any
 * certificate table, reads the old resource tree through Headers::Read and merges the new
 * resources into it. It writes the whole tree as one section, over the old resource section when
 * that is last, otherwise as a new section at the end. The size, directory and checksum fields are
 * rewritten last, from the final layout.
 */
#include "peimage.h"

#include <algorithm>
#include <cstring>

#include "littleendian.h"
#include "resourcesection.h"

namespace {

constexpr size_t kSectionHeaderSize = 40;
// Data directory 2 holds the resources and 4 the certificate table.
constexpr int kResourceDirectory = 2;
constexpr int kSecurityDirectory = 4;
constexpr uint32_t kInitializedData = 0x00000040;
constexpr uint32_t kResourceSectionFlags = kInitializedData | 0x40000000;  // and readable

struct Section {
  size_t header;  // offset of its header in the image
  // Raw offset and size place the data in the file; virtual address and size place it in memory. A
  // rawSize of 0 means the section has no file data.
  uint32_t virtualSize, virtualAddress, rawSize, rawOffset;
};

uint64_t AlignUp(uint64_t value, uint32_t alignment) {
  // Rounds up to a multiple, so AlignUp(0x5234, 0x1000) is 0x6000. The alignment must not be zero,
  // and Parse ensures this for both alignments.
  return (value + alignment - 1) / alignment * alignment;
}

bool IsPowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

// Every offset and size below is checked against the image before it is used, so that a
// damaged or crafted program is refused instead of read or written outside its bytes.

// The parts of the headers that adding resources reads and changes.
class Headers {
 public:
  bool Parse(const std::string& image) {
    if (image.size() < 0x40 || image[0] != 'M' || image[1] != 'Z') return false;
    // The 4 bytes at 0x3C give the offset of the PE signature. The 20-byte file header follows it,
    // so the optional header starts 24 bytes in.
    pe_ = static_cast<size_t>(LoadLittleEndian(image, 0x3C, 4));
    if (pe_ > image.size() || image.size() - pe_ < 24 ||
        std::memcmp(image.data() + pe_, "PE\0\0", 4) != 0) {
      return false;
    }
    optional_ = pe_ + 24;
    // Offset 20 of the file header holds the optional header's size and offset 6 the section
    // count. The section table follows the optional header.
    const size_t optionalSize = static_cast<size_t>(LoadLittleEndian(image, pe_ + 20, 2));
    sectionTable_ = optional_ + optionalSize;
    sectionCount_ = static_cast<size_t>(LoadLittleEndian(image, pe_ + 6, 2));
    // An optional header of at least 2 bytes lets the magic be read, and the section table must
    // lie wholly inside the image.
    if (optionalSize < 2 || image.size() < sectionTable_ + sectionCount_ * kSectionHeaderSize) {
      return false;
    }
    const uint64_t magic = LoadLittleEndian(image, optional_, 2);
    // 0x10B is PE32 and 0x20B is PE32+. Their data directories start 96 and 112 bytes into the
    // optional header, right after the 4-byte directory count.
    if (magic != 0x10B && magic != 0x20B) return false;
    directories_ = optional_ + (magic == 0x10B ? 96 : 112);
    const size_t countField = directories_ - 4;
    // The directory count must reach the certificate entry at index 4, and the optional header
    // must hold all five 8-byte entries up to it.
    if (optionalSize < directories_ - optional_ ||
        LoadLittleEndian(image, countField, 4) <= kSecurityDirectory ||
        optionalSize < directories_ - optional_ + 8 * (kSecurityDirectory + 1)) {
      return false;
    }
    // Section data lies after the section table; a section whose data would overlap the
    // headers is damage, as rewriting it would overwrite them.
    dataEnd_ = SectionTableEnd();
    for (size_t i = 0; i < sectionCount_; ++i) {
      const size_t at = sectionTable_ + i * kSectionHeaderSize;
      const Section section = {at, static_cast<uint32_t>(LoadLittleEndian(image, at + 8, 4)),
                               static_cast<uint32_t>(LoadLittleEndian(image, at + 12, 4)),
                               static_cast<uint32_t>(LoadLittleEndian(image, at + 16, 4)),
                               static_cast<uint32_t>(LoadLittleEndian(image, at + 20, 4))};
      if (section.rawSize != 0) {
        // Sections without file data have no raw offset to check and do not move dataEnd_.
        if (section.rawOffset < SectionTableEnd()) return false;
        dataEnd_ = std::max<uint64_t>(dataEnd_, static_cast<uint64_t>(section.rawOffset) +
                                                    section.rawSize);
      }
      sections_.push_back(section);
    }
    // Alignments are powers of two, file data aligned to at most 64 KB.
    return IsPowerOfTwo(SectionAlignment(image)) && IsPowerOfTwo(FileAlignment(image)) &&
           FileAlignment(image) <= 0x10000 && SectionAlignment(image) <= 0x10000000;
  }

  uint32_t SectionAlignment(const std::string& image) const { return Field(image, 32); }
  uint32_t FileAlignment(const std::string& image) const { return Field(image, 36); }
  // These are 32-bit fields at offsets into the optional header: 8 is the initialized data size,
  // 32 and 36 the alignments, 56 the image size, 60 the header size and 64 the checksum.
  uint32_t Field(const std::string& image, size_t at) const {
    return static_cast<uint32_t>(LoadLittleEndian(image, optional_ + at, 4));
  }
  void SetField(std::string& image, size_t at, uint32_t value) const {
    StoreLittleEndian(image, optional_ + at, value, 4);
  }
  uint32_t DirectoryRva(const std::string& image, int index) const {
    return static_cast<uint32_t>(LoadLittleEndian(image, directories_ + 8 * index, 4));
  }
  uint32_t DirectorySize(const std::string& image, int index) const {
    return static_cast<uint32_t>(LoadLittleEndian(image, directories_ + 8 * index + 4, 4));
  }
  void SetDirectory(std::string& image, int index, uint32_t rva, uint32_t size) const {
    StoreLittleEndian(image, directories_ + 8 * index, rva, 4);
    StoreLittleEndian(image, directories_ + 8 * index + 4, size, 4);
  }

  // The bytes at an address inside a section's file data.
  bool Read(const std::string& image, uint32_t rva, uint32_t size, std::string& bytes) const {
    for (const Section& s : sections_) {
      // A section covers its address up to the larger of its raw and virtual sizes, and the first
      // section that covers rva decides.
      if (rva < s.virtualAddress || rva - s.virtualAddress >= std::max(s.rawSize, s.virtualSize)) {
        continue;
      }
      const uint64_t offset = static_cast<uint64_t>(s.rawOffset) + (rva - s.virtualAddress);
      // Bytes past the section's file data, which exist only in memory, are refused rather than
      // read as zeros, and so are bytes past the end of the image.
      if (static_cast<uint64_t>(rva - s.virtualAddress) + size > s.rawSize ||
          offset + size > image.size()) {
        return false;
      }
      bytes.assign(image, static_cast<size_t>(offset), size);
      return true;
    }
    return false;
  }

  // The section that holds `rva`, or null.
  const Section* SectionAt(uint32_t rva) const {
    for (const Section& s : sections_) {
      // Uses the same coverage rule as Read, so both find the same section for an address.
      if (rva >= s.virtualAddress && rva - s.virtualAddress < std::max(s.rawSize, s.virtualSize)) {
        return &s;
      }
    }
    return nullptr;
  }

  const std::vector<Section>& Sections() const { return sections_; }
  size_t pe() const { return pe_; }
  size_t SectionTableEnd() const { return sectionTable_ + sectionCount_ * kSectionHeaderSize; }
  // The end of the headers and of every section's data in the file.
  uint64_t DataEnd() const { return dataEnd_; }
  size_t optional() const { return optional_; }

 private:
  size_t pe_ = 0, optional_ = 0, directories_ = 0, sectionTable_ = 0, sectionCount_ = 0;
  uint64_t dataEnd_ = 0;
  std::vector<Section> sections_;
};

// The standard image checksum: 16-bit words summed with end-around carry, plus the length;
// the checksum field itself counts as zero.
uint32_t ImageChecksum(std::string& image, size_t checksumField) {
  // The field is zeroed in the image itself, and the caller stores the result over it afterwards.
  StoreLittleEndian(image, checksumField, 0, 4);
  uint64_t sum = 0;
  for (size_t i = 0; i < image.size(); i += 2) {
    sum += static_cast<unsigned char>(image[i]);
    if (i + 1 < image.size()) sum += static_cast<uint64_t>(static_cast<unsigned char>(image[i + 1])) << 8;
    // Folding after each word keeps the sum small. For the bytes 01 02 03 the words are 0x0201 and
    // 0x0003, the sum is 0x0204, and the result is 0x0204 + 3 = 0x0207.
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint32_t>(sum + image.size());
}

// False when the certificate table claims bytes of the headers or of a section.
bool DropSignature(std::string& image, const Headers& headers) {
  const uint32_t offset = headers.DirectoryRva(image, kSecurityDirectory);
  const uint32_t size = headers.DirectorySize(image, kSecurityDirectory);
  if (offset == 0 && size == 0) return true;
  // The certificates follow everything else in the file (their "address" is a file offset).
  if (offset < headers.DataEnd()) return false;
  // The file is cut at the table only when the table starts inside the file and reaches to within
  // 8 bytes of its end or beyond. Otherwise the bytes stay and only the directory entry is
  // cleared.
  if (offset < image.size() && static_cast<uint64_t>(offset) + size >= image.size() - 8) {
    image.resize(offset);
  }
  headers.SetDirectory(image, kSecurityDirectory, 0, 0);
  return true;
}

}  // namespace

bool IsPortableExecutable(const std::string& image) { return Headers().Parse(image); }

bool AddResources(std::string& image, std::vector<PackResource> resources, std::string& error) {
  Headers headers;
  if (!headers.Parse(image)) {
    error = "not a Windows program (PE)";
    return false;
  }
  // This runs before any other change, so when the certificates are cut off, later appends start
  // where the program's own data ends.
  if (!DropSignature(image, headers)) {
    error = "damaged certificate table";
    return false;
  }

  ResourceTree tree;
  const uint32_t oldRva = headers.DirectoryRva(image, kResourceDirectory);
  const Section* old = nullptr;
  if (oldRva != 0) {
    old = headers.SectionAt(oldRva);
    const ImageReader read = [&](uint32_t rva, uint32_t size, std::string& bytes) {
      return headers.Read(image, rva, size, bytes);
    };
    // An old tree that cannot be read fails the call, rather than letting the program lose its
    // resources.
    if (old == nullptr || !ReadResourceTree(read, oldRva, image.size(), tree)) {
      error = "damaged resource section";
      return false;
    }
  }
  for (const PackResource& resource : resources) {
    // Any manifest among the new resources first erases the whole manifest type, every name and
    // language of it.
    if (resource.type == ResourceId::Number(kManifestType)) tree.erase(resource.type);
  }
  for (PackResource& resource : resources) {
    // An equal type and name replace only the neutral-language entry; other languages under that
    // name in the old tree stay.
    tree[resource.type][resource.name][kNeutralLanguage] = {std::move(resource.bytes), 0};
  }

  // The old section is rewritten in place when nothing follows it, in memory or in the file.
  bool inPlace = old != nullptr && old->virtualAddress == oldRva &&
                 old->rawOffset <= image.size() &&
                 static_cast<uint64_t>(old->rawOffset) + old->rawSize >= image.size();
  uint64_t othersEnd = 0;  // the end in memory of every section but the rewritten one
  for (const Section& s : headers.Sections()) {
    // Any other section at a higher address or file offset means the resource section is not last,
    // so the tree goes into a new section instead.
    if (inPlace && &s != old &&
        (s.virtualAddress > old->virtualAddress || s.rawOffset > old->rawOffset)) {
      inPlace = false;
    }
  }
  // When the old section is kept, its extent counts too, so the new section lands after it.
  for (const Section& s : headers.Sections()) {
    if (inPlace && &s == old) continue;
    othersEnd = std::max<uint64_t>(othersEnd, static_cast<uint64_t>(s.virtualAddress) +
                                                  std::max(s.virtualSize, s.rawSize));
  }
  const uint32_t fileAlignment = headers.FileAlignment(image);
  const uint32_t sectionAlignment = headers.SectionAlignment(image);
  size_t sectionHeader;
  uint32_t rva;
  uint32_t rawOffset;
  // Field 8, the initialized data size, loses the old section's raw size here and gains the new
  // raw size at the end.
  uint32_t initializedData = headers.Field(image, 8);
  if (inPlace) {
    sectionHeader = old->header;
    rva = old->virtualAddress;
    rawOffset = old->rawOffset;
    initializedData -= old->rawSize;
    // Nothing follows the old data in the file, as inPlace requires, so cutting here removes only
    // the old tree.
    image.resize(rawOffset);
  } else {
    // A new section header must fit before the first section's data.
    sectionHeader = headers.SectionTableEnd();
    // Field 60, the header size, the image's length and every section's data all bound the room
    // for the section table.
    uint64_t firstData = std::min<uint64_t>(headers.Field(image, 60), image.size());
    for (const Section& s : headers.Sections()) {
      if (s.rawSize != 0) firstData = std::min<uint64_t>(firstData, s.rawOffset);
    }
    // The section count field is 16 bits, so 0xFFFF sections is the most it can hold.
    if (sectionHeader + kSectionHeaderSize > firstData || headers.Sections().size() >= 0xFFFF) {
      error = "no room for another section header";
      return false;
    }
    // For example, othersEnd 0x5234 with section alignment 0x1000 gives address 0x6000, and an
    // image of 0x4A10 bytes with file alignment 0x200 gives offset 0x4C00.
    const uint64_t alignedRva = AlignUp(othersEnd, sectionAlignment);
    const uint64_t alignedOffset = AlignUp(image.size(), fileAlignment);
    if (alignedRva > 0xFFFFFFFFu || alignedOffset > 0xFFFFFFFFu) {
      error = "the program would exceed 4 GB";
      return false;
    }
    rva = static_cast<uint32_t>(alignedRva);
    rawOffset = static_cast<uint32_t>(alignedOffset);
    // The gap up to the aligned offset is filled with zeros.
    image.resize(rawOffset, '\0');
    // The new header was counted into the table only after every check had passed.
    StoreLittleEndian(image, headers.pe() + 6, headers.Sections().size() + 1, 2);
  }
  const size_t sectionStart = image.size();
  AppendResourceSection(tree, rva, image);
  const uint64_t sectionSize = image.size() - sectionStart;
  // The raw size rounds the tree up to the file alignment, so 0x1234 bytes with alignment 0x200
  // take 0x1400.
  const uint64_t rawSize = (sectionSize + fileAlignment - 1) / fileAlignment * fileAlignment;
  if (sectionStart + rawSize > 0xFFFFFFFFu ||
      AlignUp(rva + rawSize, sectionAlignment) > 0xFFFFFFFFu) {
    error = "the program would exceed 4 GB";
    return false;
  }
  image.resize(sectionStart + rawSize, '\0');
  // The virtual size is the exact tree size, while the raw size also covers the zero padding.
  const uint32_t virtualSize = static_cast<uint32_t>(sectionSize);

  std::string header(".rsrc\0\0\0", 8);
  AppendLittleEndian(header, virtualSize, 4);
  AppendLittleEndian(header, rva, 4);
  AppendLittleEndian(header, rawSize, 4);
  AppendLittleEndian(header, rawOffset, 4);
  header.append(12, '\0');  // relocations and line numbers
  AppendLittleEndian(header, kResourceSectionFlags, 4);
  image.replace(sectionHeader, kSectionHeaderSize, header);

  // The resource directory spans the whole section, starting at its first byte.
  headers.SetDirectory(image, kResourceDirectory, rva, virtualSize);
  headers.SetField(image, 8, initializedData + static_cast<uint32_t>(rawSize));
  // Field 56, the image size, is taken from the end of the resource section, which is last in
  // memory in both layouts.
  headers.SetField(image, 56, static_cast<uint32_t>(AlignUp(static_cast<uint64_t>(rva) + virtualSize,
                                                             sectionAlignment)));
  const size_t checksumField = headers.optional() + 64;
  // A zero checksum stays zero. Otherwise it is recomputed last, once every other byte is final.
  if (headers.Field(image, 64) != 0) {
    headers.SetField(image, 64, ImageChecksum(image, checksumField));
  }
  return true;
}

bool ListResources(const std::string& image,
                   std::vector<std::pair<ResourceId, ResourceId>>& resources) {
  Headers headers;
  if (!headers.Parse(image)) return false;
  const uint32_t rva = headers.DirectoryRva(image, kResourceDirectory);
  // An image without a resource directory succeeds with nothing added.
  if (rva == 0) return true;
  const ImageReader read = [&](uint32_t at, uint32_t size, std::string& bytes) {
    return headers.Read(image, at, size, bytes);
  };
  ResourceTree tree;
  if (!ReadResourceTree(read, rva, image.size(), tree)) return false;
  // The vector is appended to, not cleared, and each type and name pair appears once however many
  // languages it has.
  for (const auto& type : tree) {
    for (const auto& name : type.second) resources.emplace_back(type.first, name.first);
  }
  return true;
}
