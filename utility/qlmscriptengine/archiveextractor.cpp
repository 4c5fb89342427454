#include "archiveextractor.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "7z.h"
#include "7zAlloc.h"
#include "7zCrc.h"
#include "7zFile.h"
#include "archiveinput.h"
#include "debugoutput.h"
#include "folderreader.h"
#include "installjournal.h"
#include "itemfolders.h"
#include "scopeguard.h"
#include "scriptcallback.h"

namespace {

constexpr size_t kLookAheadBufferSize = 1 << 14;
constexpr SRes kStatusFailed = SZ_ERROR_FAIL;
constexpr size_t kMaxWrite = static_cast<size_t>(4) << 20;
constexpr UInt32 kNoFolder = static_cast<UInt32>(-1);
// 7-Zip marks attribute words that carry a POSIX mode in their high 16 bits with this bit.
constexpr UInt32 kAttributeUnixExtension = 0x8000;

const ISzAlloc kAllocator = {SzAlloc, SzFree};

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// A component of only dots and blanks names the folder itself or its parent once Windows
// has trimmed its trailing dots and blanks.
bool IsDotComponent(const wchar_t* begin, const wchar_t* end) {
  for (const wchar_t* p = begin; p != end; ++p) {
    if (*p != L'.' && *p != L' ') return false;
  }
  return true;
}

wchar_t UpperAscii(wchar_t c) { return c >= L'a' && c <= L'z' ? c - L'a' + L'A' : c; }

// CON, PRN, AUX, NUL, CONIN$, CONOUT$, and COM and LPT followed by a digit or a superscript
// digit (¹ ² ³, which Windows reads as 1 2 3) name devices in every folder, whatever follows
// their first dot: a file of that name would be written to the device.
bool IsDeviceComponent(const wchar_t* begin, const wchar_t* end) {
  const wchar_t* stem = begin;
  while (stem != end && *stem != L'.') ++stem;
  while (stem != begin && stem[-1] == L' ') --stem;
  std::wstring name(begin, stem);
  for (wchar_t& c : name) c = UpperAscii(c);
  for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
    if (name == device) return true;
  }
  if (name.size() != 4 || (name.compare(0, 3, L"COM") != 0 && name.compare(0, 3, L"LPT") != 0)) {
    return false;
  }
  const wchar_t port = name[3];
  return (port >= L'0' && port <= L'9') || port == L'\u00B9' || port == L'\u00B2' ||
         port == L'\u00B3';
}

const wchar_t* FindUnsafeName(const CSzArEx& db, std::vector<wchar_t>& name) {
  for (UInt32 i = 0; i < db.NumFiles; ++i) {
    name.resize(SzArEx_GetFileNameUtf16(&db, i, nullptr));
    SzArEx_GetFileNameUtf16(&db, i, reinterpret_cast<UInt16*>(name.data()));
    if (!IsSafeItemName(name.data())) return name.data();
  }
  return nullptr;
}

// Gives the written file the item's modification time (as its last-write time) and attribute
// word, through its handle; either may be absent.
void SetTimeAndAttributes(HANDLE file, const CSzArEx& db, UInt32 index) {
  FILE_BASIC_INFO info = {};  // zero leaves a time or the attributes as they are
  if (SzBitWithVals_Check(&db.MTime, index)) {
    info.LastWriteTime.LowPart = db.MTime.Vals[index].Low;
    info.LastWriteTime.HighPart = static_cast<LONG>(db.MTime.Vals[index].High);
  }
  if (SzBitWithVals_Check(&db.Attribs, index)) {
    UInt32 attributes = db.Attribs.Vals[index];
    if (attributes & kAttributeUnixExtension) attributes &= kAttributeUnixExtension - 1;
    info.FileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
  }
  if (info.LastWriteTime.QuadPart == 0 && info.FileAttributes == 0) return;
  if (SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof(info))) return;
  // An attribute word that the file system refuses does not cost the file its time.
  info.FileAttributes = 0;
  if (info.LastWriteTime.QuadPart != 0) {
    SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof(info));
  }
}

// The components of an item's name, separated by "/" (or "\\").
void SplitName(const wchar_t* name, std::vector<std::wstring>* components) {
  components->clear();
  const wchar_t* start = name;
  for (const wchar_t* p = name;; ++p) {
    if (*p == L'\0' || IsSeparator(*p)) {
      components->emplace_back(start, static_cast<size_t>(p - start));
      if (*p == L'\0') return;
      start = p + 1;
    }
  }
}

// Creates the item's folders and, for a file item, the file through the handle of its folder,
// replacing an existing file (its read-only attribute cleared first). `parent` is set to the
// item's folder once it is reached.
AnchorResult CreateItem(ItemFolders& folders, const std::vector<std::wstring>& components,
                        bool isFolder, const AnchoredFolder** parent, UniqueHandle* file) {
  AnchorResult result;
  *parent = folders.Reach(components, components.size() - (isFolder ? 0 : 1), &result);
  if (*parent == nullptr || isFolder) return result;
  return (*parent)->MakeFile(components.back(), ExistingFile::kReplace, GENERIC_WRITE,
                             FILE_SHARE_READ, file);
}

// An item that would be created or written through a link below the destination fails like
// an unsafe name: the link could lead anywhere.
SRes StopAtLink(const wchar_t* path) {
  DebugLine(L"Fun:%s, Description: item %s lies behind a link, extraction stopped.\r\n",
            L"ExtractArchive", path);
  return SZ_ERROR_UNSUPPORTED;
}

// The system's error code for an item that could not be created: a file in the place of one of
// its folders is a missing path, as when the file is created by its path.
DWORD CreationError(const AnchorResult& result, const AnchoredFolder* parent) {
  return parent == nullptr && result.status == AnchorStatus::kWrongKind ? ERROR_PATH_NOT_FOUND
                                                                        : result.error;
}

// Makes *itemReader the reader at the data of item `index` (null for an item without data)
// and *size the item's size, opening the item's folder when it is not the one being read.
// Items come in archive order and each is read to its end before the next, so an item's data
// comes next in its folder's output, which is decoded once, from the start.
SRes PrepareItem(const CSzArEx& db, UInt32 index, ArchiveInput& input,
                 const DecodeLimits& limits, std::unique_ptr<FolderReader>& reader,
                 FolderReader** itemReader, UInt64* size) {
  *itemReader = nullptr;
  *size = 0;
  const UInt32 folder = db.FileToFolder[index];
  if (folder == kNoFolder) return SZ_OK;
  *size = SzArEx_GetFileSize(&db, index);
  const UInt64 offset = db.UnpackPositions[index] - db.UnpackPositions[db.FolderToFile[folder]];
  if (!reader || reader->Folder() != folder) {
    reader.reset();
    RINOK(FolderReader::Open(db, folder, input, limits, &reader))
  }
  if (reader->Position() != offset || offset + *size > reader->Size()) return SZ_ERROR_FAIL;
  *itemReader = reader.get();
  return SZ_OK;
}

// Hands the item's `size` bytes from `reader` (null for an item without data) to `file`, or
// drops them when `file` is null, checking the item's CRC and, when the item ends its folder,
// the folder's end. A failed write gives status 11 and sets *writeFailed.
SRes CopyItem(FolderReader* reader, const CSzArEx& db, UInt32 index, UInt64 size, HANDLE file,
              bool* writeFailed) {
  *writeFailed = false;
  if (reader == nullptr) return SZ_OK;
  const bool checkCrc = SzBitWithVals_Check(&db.CRCs, index);
  UInt32 crc = CRC_INIT_VAL;
  CSzFile writer;
  writer.handle = file;
  for (UInt64 left = size; left != 0;) {
    const Byte* data;
    size_t count;
    RINOK(reader->Look(&data, &count))
    if (count == 0) return SZ_ERROR_FAIL;
    count = static_cast<size_t>(std::min<UInt64>(std::min(count, kMaxWrite), left));
    if (checkCrc) crc = CrcUpdate(crc, data, count);
    if (file != nullptr) {
      size_t written = count;
      if (File_Write(&writer, data, &written) != 0 || written != count) {
        *writeFailed = true;
        return kStatusFailed;
      }
    }
    reader->Skip(count);
    left -= count;
  }
  if (checkCrc && CRC_GET_DIGEST(crc) != db.CRCs.Vals[index]) {
    // A decoding failure anywhere in the folder, or its bad CRC, outranks the item's bad CRC,
    // as when the whole folder is decoded first.
    RINOK(DrainAndFinish(*reader))
    return SZ_ERROR_CRC;
  }
  return reader->Position() == reader->Size() ? reader->Finish() : SZ_OK;
}

SRes ExtractItems(ISeekInStreamPtr stream, const std::wstring& destination,
                  ScriptCallback* fileDone, ScriptCallback* createError,
                  const DecodeLimits& limits) {
  std::vector<Byte> lookAhead(kLookAheadBufferSize);
  CLookToRead2 look;
  LookToRead2_CreateVTable(&look, False);
  look.buf = lookAhead.data();
  look.bufSize = lookAhead.size();
  look.realStream = stream;
  LookToRead2_INIT(&look);

  CrcGenerateTable();
  CSzArEx db;
  SzArEx_Init(&db);
  auto freeDb = MakeScopeGuard([&db] { SzArEx_Free(&db, &kAllocator); });
  SRes status = SzArEx_Open(&db, &look.vt, &kAllocator, &kAllocator);
  if (status != SZ_OK) return status;

  // Refuse the whole archive before anything is written when one item would land outside
  // the destination.
  std::vector<wchar_t> path;
  if (const wchar_t* unsafe = FindUnsafeName(db, path)) {
    DebugLine(L"Fun:%s, Description: item %s leaves the destination, nothing extracted.\r\n",
              L"ExtractArchive", unsafe);
    return SZ_ERROR_UNSUPPORTED;
  }

  // The destination is reached from its volume's root without passing a link, and every item
  // is created relative to its handle: nothing can be swapped for a link on the way.
  AnchoredFolder destinationFolder;
  const AnchorResult opened = destinationFolder.OpenFromRoot(destination);
  if (opened.status == AnchorStatus::kBehindLink) {
    DebugLine(L"Fun:%s, Description: destination %s lies behind a link, nothing extracted.\r\n",
              L"ExtractArchive", destination.c_str());
    return SZ_ERROR_UNSUPPORTED;
  }
  if (!opened.Done()) return kStatusFailed;

  ArchiveInput input(stream);
  std::unique_ptr<FolderReader> reader;
  const size_t nameStart = destination.size() + 1;
  ItemFolders folders(destinationFolder, destination);
  std::vector<std::wstring> components;

  for (UInt32 i = 0; i < db.NumFiles; ++i) {
    size_t nameUnits = SzArEx_GetFileNameUtf16(&db, i, nullptr);
    path.resize(nameStart + nameUnits);
    destination.copy(path.data(), destination.size());
    path[destination.size()] = L'\\';
    SzArEx_GetFileNameUtf16(&db, i, reinterpret_cast<UInt16*>(path.data() + nameStart));
    SplitName(path.data() + nameStart, &components);
    std::replace(path.begin() + nameStart, path.end(), L'/', L'\\');
    const wchar_t* fullPath = path.data();

    const bool isFolder = SzArEx_IsDir(&db, i);
    FolderReader* itemReader = nullptr;
    UInt64 size = 0;
    if (!isFolder) {
      status = PrepareItem(db, i, input, limits, reader, &itemReader, &size);
      if (status != SZ_OK) break;
    }
    // The file that is there is kept aside before anything of it changes.
    if (!isFolder && !InstallJournal::Instance().BeforeFileWrite(fullPath)) {
      status = kStatusFailed;
      break;
    }
    const AnchoredFolder* parent = nullptr;
    UniqueHandle file;
    AnchorResult created = CreateItem(folders, components, isFolder, &parent, &file);
    if (created.status == AnchorStatus::kBehindLink) {
      status = StopAtLink(fullPath);
      break;
    }
    if (isFolder) continue;  // a folder that cannot be created is passed over

    bool writeFailed = false;
    if (!created.Done()) {
      DWORD error = CreationError(created, parent);
      if (error == 0 || createError == nullptr) {
        status = kStatusFailed;
        break;
      }
      status = static_cast<SRes>(error);
      int answer = createError->CallPathCode(fullPath, error);
      if (answer == 1) {
        // A skipped item's data is still decoded and checked: the next item's data follows it.
        SRes dropped = CopyItem(itemReader, db, i, size, nullptr, &writeFailed);
        if (dropped != SZ_OK) {
          status = dropped;
          break;
        }
        continue;
      }
      if (answer != 0) {
        status = kStatusFailed;
        break;
      }
      // The script may have moved things out of the way: every level is looked at again.
      folders.Reset();
      created = CreateItem(folders, components, false, &parent, &file);
      if (created.status == AnchorStatus::kBehindLink) {
        status = StopAtLink(fullPath);
        break;
      }
      if (!created.Done()) {
        status = kStatusFailed;
        break;
      }
      status = SZ_OK;
    }

    status = CopyItem(itemReader, db, i, size, file.Get(), &writeFailed);
    if (status != SZ_OK) {
      // Nothing of an item whose data failed its checks stays behind.
      if (!writeFailed) {
        file.Reset();
        parent->RemoveFile(components.back());
      }
      break;
    }
    SetTimeAndAttributes(file.Get(), db, i);
    if (!CloseHandle(file.Release()) && GetLastError() != 0) {
      status = kStatusFailed;
      break;
    }
    if (fileDone != nullptr) fileDone->CallPath(fullPath);
  }
  return status;
}

}  // namespace

bool IsSafeItemName(const wchar_t* name) {
  if (name == nullptr || *name == L'\0' || IsSeparator(*name)) return false;
  const wchar_t* componentStart = name;
  for (const wchar_t* p = name;; ++p) {
    if (*p == L':') return false;
    if (*p == L'\0' || IsSeparator(*p)) {
      if (IsDotComponent(componentStart, p)) return false;  // also catches empty components
      if (IsDeviceComponent(componentStart, p)) return false;
      if (*p == L'\0') return true;
      componentStart = p + 1;
    }
  }
}

SRes ExtractArchive(ISeekInStreamPtr stream, const std::wstring& destination,
                    ScriptCallback* fileDone, ScriptCallback* createError,
                    const DecodeLimits& limits) {
  try {
    return ExtractItems(stream, destination, fileDone, createError, limits);
  } catch (const std::bad_alloc&) {
    return SZ_ERROR_MEM;
  }
}
