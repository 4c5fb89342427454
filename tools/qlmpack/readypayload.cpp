/*
 * Reads a ready 7z file whole into `archive`, checks its signature, and opens its header with the
 * LZMA SDK over an in-memory stream. It then walks the item list to fill a PayloadSummary. Every
 * item name must pass UnsafeNameReason, and the sorted names must pass CaseCollision; the first
 * failure becomes the one-line `error`. Only non-directory items count toward files and unpacked
 * bytes, while packed is the whole archive's size.
 */
#include "readypayload.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "7z.h"
#include "7zCrc.h"
#include "Alloc.h"
#include "hostfs.h"
#include "memoryinstream.h"
#include "payloadnames.h"
#include "utf16.h"

namespace {

// Size of the LookToRead2 look-ahead buffer: 16 KiB.
constexpr size_t kLookAheadSize = 1 << 14;

// Owns a CSzArEx, freeing it with g_Alloc on every return from ReadReadyPayload. Copying is
// deleted because two copies would free the same arrays.
class ArchiveDatabase {
 public:
  ArchiveDatabase() { SzArEx_Init(&db_); }
  ~ArchiveDatabase() { SzArEx_Free(&db_, &g_Alloc); }
  ArchiveDatabase(const ArchiveDatabase&) = delete;
  ArchiveDatabase& operator=(const ArchiveDatabase&) = delete;
  CSzArEx* Get() { return &db_; }

 private:
  CSzArEx db_;
};

// The first call, with a null buffer, returns the length in UTF-16 units including the terminator.
// The string is sized to that length, filled, and then trimmed; for example "a.txt" gives 6 units,
// and 5 remain after pop_back.
std::string ItemName(const CSzArEx& db, UInt32 index) {
  std::u16string name(SzArEx_GetFileNameUtf16(&db, index, nullptr), u'\0');
  SzArEx_GetFileNameUtf16(&db, index, reinterpret_cast<UInt16*>(&name[0]));
  if (!name.empty()) name.pop_back();  // the terminator
  return Utf16ToUtf8(name);
}

}  // namespace

bool ReadReadyPayload(const std::string& path, std::string& archive, PayloadSummary& summary,
                      std::string& error) {
  if (!ReadWholeFile(path, archive, error)) return false;
  if (archive.compare(0, k7zSignatureSize, reinterpret_cast<const char*>(k7zSignature),
                      k7zSignatureSize) != 0) {
    error = "payload is not a 7z archive: " + path;
    return false;
  }
  // The CRC table must exist before SzArEx_Open, which checks the header's CRCs.
  CrcGenerateTable();
  MemoryInStream stream(reinterpret_cast<const Byte*>(archive.data()), archive.size());
  std::unique_ptr<Byte[]> buffer(new Byte[kLookAheadSize]);
  CLookToRead2 look;
  LookToRead2_CreateVTable(&look, False);
  look.buf = buffer.get();
  look.bufSize = kLookAheadSize;
  look.realStream = stream.Stream();
  LookToRead2_INIT(&look)
  ArchiveDatabase db;
  const SRes status = SzArEx_Open(db.Get(), &look.vt, &g_Alloc, &g_Alloc);
  if (status != SZ_OK) {
    error = "damaged 7z archive (LZMA SDK status " + std::to_string(status) + "): " + path;
    return false;
  }
  // The summary is reset only once the header has opened. A later name failure returns with a
  // partly filled summary.
  summary = PayloadSummary();
  std::vector<std::string> names;
  for (UInt32 i = 0; i < db.Get()->NumFiles; ++i) {
    const std::string name = ItemName(*db.Get(), i);
    const std::string reason = UnsafeNameReason(name);
    if (!reason.empty()) {
      error = "the payload cannot carry \"" + name + "\" (" + reason + "): " + path;
      return false;
    }
    names.push_back(name);
    if (!SzArEx_IsDir(db.Get(), i)) {
      ++summary.files;
      summary.unpacked += SzArEx_GetFileSize(db.Get(), i);
    }
  }
  // CaseCollision receives the names in sorted order.
  std::sort(names.begin(), names.end());
  const std::string collision = CaseCollision(names);
  if (!collision.empty()) {
    error = "the payload has names that differ only in case, one file on Windows: " + collision +
            ": " + path;
    return false;
  }
  summary.packed = archive.size();
  return true;
}
