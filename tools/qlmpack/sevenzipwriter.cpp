/*
 * Writes folders whose data is already compressed, together with their items, as a 7z archive.
 * WriteSevenZip builds the header from the streams info (when folders exist) and the files info.
 * It LZMA-compresses the header and, when that is smaller, swaps in an encoded-header record that
 * points to the packed copy. The archive is then the signature header, each folder's packed
 * stream, any packed header, and the header. Items of nonzero size are assigned to folders in
 * order, each folder taking itemCount consecutive ones.
 */
#include "sevenzipwriter.h"

#include "7z.h"
#include "7zCrc.h"
#include "Alloc.h"
#include "LzmaEnc.h"
#include "littleendian.h"
#include "utf16.h"

namespace {

// Property identifiers of the 7z header.
enum : uint8_t {
  kEnd = 0x00,
  kHeader = 0x01,
  kMainStreamsInfo = 0x04,
  kFilesInfo = 0x05,
  kPackInfo = 0x06,
  kUnpackInfo = 0x07,
  kSubStreamsInfo = 0x08,
  kSize = 0x09,
  kCrc = 0x0A,
  kFolder = 0x0B,
  kCodersUnpackSize = 0x0C,
  kNumUnpackStream = 0x0D,
  kEmptyStream = 0x0E,
  kEmptyFile = 0x0F,
  kName = 0x11,
  kMTime = 0x14,
  kWinAttributes = 0x15,
  kEncodedHeader = 0x17,
};

// The format version after the signature: 0.4, as 7-Zip writes it.
const char kVersion[] = {0, 4};
const char kLzma2Id = 0x21;
const char kLzmaId[] = {3, 1, 1};
const char kBcjId[] = {3, 3, 1, 3};
// The header, a few bytes per item, is stored LZMA-compressed as 7-Zip stores it.
constexpr uint32_t kHeaderDictionary = 1 << 20;

// 7z's variable-length number: the leading one bits of the first byte count the bytes that
// follow (least significant first); the first byte's remaining bits hold the top of the value.
void AppendNumber(std::string& out, uint64_t value) {
  uint8_t first = 0;
  uint8_t mask = 0x80;
  int extra = 0;
  for (; extra < 8; ++extra) {
    if (value < (static_cast<uint64_t>(1) << (7 * (extra + 1)))) {
      first |= static_cast<uint8_t>(value >> (8 * extra));
      break;
    }
    first |= mask;
    mask >>= 1;
  }
  out.push_back(static_cast<char>(first));
  AppendLittleEndian(out, value, extra);
}

// Bits are packed most significant first, so {true, false, true} gives the byte 0xA0.
std::string BitVector(const std::vector<bool>& bits) {
  std::string out((bits.size() + 7) / 8, '\0');
  for (size_t i = 0; i < bits.size(); ++i) {
    if (bits[i]) out[i / 8] = static_cast<char>(out[i / 8] | (0x80 >> (i % 8)));
  }
  return out;
}

void AppendProperty(std::string& out, uint8_t id, const std::string& data) {
  out.push_back(static_cast<char>(id));
  AppendNumber(out, data.size());
  out += data;
}

void AppendStreamsInfo(std::string& out, const std::vector<ArchiveFolder>& folders,
                       const std::vector<ArchiveItem>& items) {
  out.push_back(kMainStreamsInfo);
  out.push_back(kPackInfo);
  AppendNumber(out, 0);  // the packed streams start right after the signature header
  AppendNumber(out, folders.size());
  out.push_back(kSize);
  for (const ArchiveFolder& folder : folders) AppendNumber(out, folder.coded.packed.size());
  out.push_back(kEnd);

  out.push_back(kUnpackInfo);
  out.push_back(kFolder);
  AppendNumber(out, folders.size());
  out.push_back(0);  // not external
  for (const ArchiveFolder& folder : folders) {
    // Coder 0 decompresses the packed stream; coder 1, the filter, takes its output.
    AppendNumber(out, folder.x86 ? 2 : 1);
    // 0x20 marks attached properties, and the low bits give the identifier length, 1.
    out.push_back(0x20 | 1);  // one-byte identifier, with properties
    out.push_back(kLzma2Id);
    AppendNumber(out, 1);
    out.push_back(static_cast<char>(folder.coded.property));
    if (folder.x86) {
      // The BCJ identifier is 4 bytes long and carries no properties flag.
      out.push_back(sizeof(kBcjId));
      out.append(kBcjId, sizeof(kBcjId));
      AppendNumber(out, 1);  // the filter's input stream
      AppendNumber(out, 0);  // is the compressor's output stream
    }
  }
  out.push_back(kCodersUnpackSize);
  for (const ArchiveFolder& folder : folders) {
    // With BCJ, both coders' outputs have the folder's unpacked size, so the same number is
    // written twice.
    for (int coder = folder.x86 ? 2 : 1; coder > 0; --coder) {
      AppendNumber(out, folder.coded.unpackedSize);
    }
  }
  out.push_back(kEnd);

  out.push_back(kSubStreamsInfo);
  out.push_back(kNumUnpackStream);
  for (const ArchiveFolder& folder : folders) AppendNumber(out, folder.itemCount);
  std::vector<const ArchiveItem*> streams;
  for (const ArchiveItem& item : items) {
    // Only non-empty items own a stream, so stream index next + i is the folder's i-th item.
    if (item.size != 0) streams.push_back(&item);
  }
  out.push_back(kSize);
  size_t next = 0;
  for (const ArchiveFolder& folder : folders) {
    // Every substream size except a folder's last is written, and the reader derives the last from
    // the folder's size. For example, sizes 10, 20 and 30 write only 10 and 20.
    for (size_t i = 0; i + 1 < folder.itemCount; ++i) AppendNumber(out, streams[next + i]->size);
    next += folder.itemCount;
  }
  out.push_back(kCrc);
  out.push_back(1);  // all defined
  // One CRC per stream, in stream order.
  for (const ArchiveItem* item : streams) AppendLittleEndian(out, item->crc, 4);
  out.push_back(kEnd);
  // These close the substreams info and then the streams info.
  out.push_back(kEnd);
}

void AppendFilesInfo(std::string& out, const std::vector<ArchiveItem>& items) {
  out.push_back(kFilesInfo);
  AppendNumber(out, items.size());
  std::vector<bool> emptyStream;
  std::vector<bool> emptyFile;
  for (const ArchiveItem& item : items) {
    emptyStream.push_back(item.size == 0);
    // Among empty-stream items, a true bit marks a file and false marks a folder.
    if (item.size == 0) emptyFile.push_back(!item.folder);
  }
  // kEmptyStream is written only when some item is empty. kEmptyFile is omitted when all those
  // items are folders, since its bits would then all be zero.
  if (!emptyFile.empty()) {
    AppendProperty(out, kEmptyStream, BitVector(emptyStream));
    bool anyEmptyFile = false;
    for (bool file : emptyFile) anyEmptyFile = anyEmptyFile || file;
    if (anyEmptyFile) AppendProperty(out, kEmptyFile, BitVector(emptyFile));
  }
  std::string names(1, '\0');  // not external
  std::string times("\1\0", 2);  // all defined, not external
  std::string attributes("\1\0", 2);
  for (const ArchiveItem& item : items) {
    std::u16string name;
    Utf8ToUtf16(item.name, name);
    // Names are UTF-16LE, each ending in a zero unit.
    for (char16_t unit : name) AppendLittleEndian(names, unit, 2);
    AppendLittleEndian(names, 0, 2);
    AppendLittleEndian(times, item.modified, 8);
    AppendLittleEndian(attributes, item.attributes, 4);
  }
  AppendProperty(out, kName, names);
  AppendProperty(out, kMTime, times);
  AppendProperty(out, kWinAttributes, attributes);
  out.push_back(kEnd);
}

// The header compressed with LZMA, or empty when that does not make it smaller.
std::string CompressedHeader(const std::string& header, std::string& properties) {
  CLzmaEncProps props;
  LzmaEncProps_Init(&props);
  props.level = 9;
  props.dictSize = kHeaderDictionary;
  props.reduceSize = header.size();
  props.numThreads = 1;
  // The output buffer has room for data that grows when compressed. For example, a header of 40
  // bytes that packs to 45 gives an empty result, and the header stays stored.
  std::string packed(header.size() + header.size() / 2 + 1024, '\0');
  SizeT packedSize = packed.size();
  Byte encodedProps[LZMA_PROPS_SIZE];
  SizeT propsSize = sizeof(encodedProps);
  if (LzmaEncode(reinterpret_cast<Byte*>(&packed[0]), &packedSize,
                 reinterpret_cast<const Byte*>(header.data()), header.size(), &props, encodedProps,
                 &propsSize, 0, nullptr, &g_Alloc, &g_BigAlloc) != SZ_OK ||
      packedSize >= header.size()) {
    return std::string();
  }
  properties.assign(reinterpret_cast<const char*>(encodedProps), propsSize);
  packed.resize(packedSize);
  return packed;
}

// What the signature header points to when the header is compressed: where its packed bytes
// lie (after the folders' packed streams), its coder and its size and CRC once unpacked.
std::string EncodedHeader(uint64_t packedBefore, const std::string& packed,
                          const std::string& properties, const std::string& header) {
  std::string out(1, static_cast<char>(kEncodedHeader));
  out.push_back(kPackInfo);
  // packedBefore is the sum of the folders' packed sizes, which places the packed header right
  // after them.
  AppendNumber(out, packedBefore);
  AppendNumber(out, 1);
  out.push_back(kSize);
  AppendNumber(out, packed.size());
  out.push_back(kEnd);
  out.push_back(kUnpackInfo);
  out.push_back(kFolder);
  AppendNumber(out, 1);
  out.push_back(0);  // not external
  AppendNumber(out, 1);
  out.push_back(static_cast<char>(0x20 | sizeof(kLzmaId)));
  out.append(kLzmaId, sizeof(kLzmaId));
  AppendNumber(out, properties.size());
  out += properties;
  out.push_back(kCodersUnpackSize);
  AppendNumber(out, header.size());
  out.push_back(kCrc);
  out.push_back(1);  // all defined
  // The CRC covers the unpacked header, which is checked after decoding.
  AppendLittleEndian(out, CrcCalc(header.data(), header.size()), 4);
  out.push_back(kEnd);
  out.push_back(kEnd);
  return out;
}

}  // namespace

std::string WriteSevenZip(const std::vector<ArchiveFolder>& folders,
                          const std::vector<ArchiveItem>& items) {
  std::string header;
  uint64_t packedSize = 0;
  for (const ArchiveFolder& folder : folders) packedSize += folder.coded.packed.size();
  std::string packedHeader;
  if (!items.empty()) {
    header.push_back(kHeader);
    if (!folders.empty()) AppendStreamsInfo(header, folders, items);
    AppendFilesInfo(header, items);
    header.push_back(kEnd);
    std::string properties;
    packedHeader = CompressedHeader(header, properties);
    if (!packedHeader.empty()) {
      header = EncodedHeader(packedSize, packedHeader, properties, header);
    }
  }
  // 6 signature bytes, 2 version bytes, a 4-byte CRC and the 20-byte start header make 32 bytes,
  // from which pack positions count.
  std::string archive(reinterpret_cast<const char*>(k7zSignature), k7zSignatureSize);
  archive.append(kVersion, sizeof(kVersion));
  std::string start;
  // The header follows the folders' streams and any packed header. With no items, the header is
  // empty and the offset, size and CRC are all zero.
  AppendLittleEndian(start, header.empty() ? 0 : packedSize + packedHeader.size(), 8);
  AppendLittleEndian(start, header.size(), 8);
  AppendLittleEndian(start, header.empty() ? 0 : CrcCalc(header.data(), header.size()), 4);
  // This CRC covers the 20 bytes of the start header that follow it.
  AppendLittleEndian(archive, CrcCalc(start.data(), start.size()), 4);
  archive += start;
  for (const ArchiveFolder& folder : folders) archive += folder.coded.packed;
  return archive + packedHeader + header;
}
