#include "anchoredfolder.h"

#include <winternl.h>

#include <utility>

// Not declared by MinGW's winternl.h; ntdll exports it on every Windows version.
extern "C" NTSTATUS NTAPI NtQueryDirectoryFile(HANDLE file, HANDLE event, PVOID apcRoutine,
                                               PVOID apcContext, PIO_STATUS_BLOCK ioStatus,
                                               PVOID buffer, ULONG length, ULONG informationClass,
                                               BOOLEAN returnSingleEntry, PUNICODE_STRING name,
                                               BOOLEAN restartScan);

namespace {

LinkProbe g_probe = nullptr;

constexpr NTSTATUS kSuccess = 0;
constexpr NTSTATUS kNoMoreFiles = static_cast<NTSTATUS>(0x80000006);
constexpr NTSTATUS kAccessDenied = static_cast<NTSTATUS>(0xC0000022);
constexpr NTSTATUS kNameNotFound = static_cast<NTSTATUS>(0xC0000034);
constexpr NTSTATUS kNameCollision = static_cast<NTSTATUS>(0xC0000035);
constexpr NTSTATUS kPathNotFound = static_cast<NTSTATUS>(0xC000003A);
constexpr NTSTATUS kSharingViolation = static_cast<NTSTATUS>(0xC0000043);
constexpr NTSTATUS kFileIsADirectory = static_cast<NTSTATUS>(0xC00000BA);
constexpr NTSTATUS kDirectoryNotEmpty = static_cast<NTSTATUS>(0xC0000101);
constexpr NTSTATUS kNotADirectory = static_cast<NTSTATUS>(0xC0000103);

constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr ULONG kOpenOptions = FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT;
// Folders on the way are only passed through; reading attributes is all the link check needs.
constexpr ACCESS_MASK kPassAccess = FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr ACCESS_MASK kListAccess = FILE_LIST_DIRECTORY | kPassAccess;
constexpr ULONG kFullDirectoryInformation = 2;

// One entry of NtQueryDirectoryFile's FileFullDirectoryInformation; for a reparse point the
// EaSize field holds the reparse tag.
struct FullDirectoryEntry {
  ULONG nextEntryOffset;
  ULONG fileIndex;
  LARGE_INTEGER creationTime;
  LARGE_INTEGER lastAccessTime;
  LARGE_INTEGER lastWriteTime;
  LARGE_INTEGER changeTime;
  LARGE_INTEGER endOfFile;
  LARGE_INTEGER allocationSize;
  ULONG fileAttributes;
  ULONG fileNameLength;
  ULONG eaSize;
  WCHAR fileName[1];
};

AnchorResult Result(AnchorStatus status, DWORD error) { return AnchorResult{status, error}; }

AnchorResult FromStatus(NTSTATUS status) {
  switch (status) {
    case kSuccess:
      return AnchorResult{};
    case kNameNotFound:
      return Result(AnchorStatus::kMissing, ERROR_FILE_NOT_FOUND);
    case kPathNotFound:
      return Result(AnchorStatus::kMissing, ERROR_PATH_NOT_FOUND);
    case kSharingViolation:
      return Result(AnchorStatus::kInUse, ERROR_SHARING_VIOLATION);
    case kDirectoryNotEmpty:
      return Result(AnchorStatus::kNotEmpty, ERROR_DIR_NOT_EMPTY);
    case kFileIsADirectory:
      return Result(AnchorStatus::kWrongKind, ERROR_ACCESS_DENIED);
    case kNotADirectory:
      return Result(AnchorStatus::kWrongKind, ERROR_DIRECTORY);
    default:
      return Result(AnchorStatus::kFailed, RtlNtStatusToDosError(status));
  }
}

AnchorResult BehindLink() { return Result(AnchorStatus::kBehindLink, kErrorStoppedOnLink); }
AnchorResult InvalidName() { return Result(AnchorStatus::kFailed, ERROR_INVALID_NAME); }

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Splits `relative` into its components; false for an empty path, an empty component, "."
// or "..", or a colon (a drive or an alternate stream).
bool SplitComponents(const std::wstring& relative, std::vector<std::wstring>* components) {
  components->clear();
  size_t start = 0;
  for (size_t i = 0; i <= relative.size(); ++i) {
    if (i < relative.size() && !IsSeparator(relative[i])) {
      if (relative[i] == L':') return false;
      continue;
    }
    std::wstring part = relative.substr(start, i - start);
    if (part.empty() || part == L"." || part == L"..") return false;
    components->push_back(std::move(part));
    start = i + 1;
  }
  return true;
}

// Opens `name` relative to the folder `parent`, never following a link.
NTSTATUS OpenRelative(HANDLE parent, const std::wstring& name, ACCESS_MASK access, ULONG share,
                      ULONG disposition, ULONG options, UniqueHandle* item,
                      ULONG_PTR* information = nullptr) {
  UNICODE_STRING unicodeName;
  unicodeName.Buffer = const_cast<PWSTR>(name.c_str());
  unicodeName.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  unicodeName.MaximumLength = unicodeName.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &unicodeName, OBJ_CASE_INSENSITIVE, parent, nullptr);
  IO_STATUS_BLOCK io = {};
  HANDLE handle = nullptr;
  NTSTATUS status = NtCreateFile(&handle, access, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL,
                                 share, disposition, options | kOpenOptions, nullptr, 0);
  if (status < 0) return status;
  item->Reset(handle);
  if (information != nullptr) *information = io.Information;
  return kSuccess;
}

// Reads the item's attributes and whether it is a link: a reparse point whose tag stands for
// another name (junction, mount point, symbolic link), as the file system reports it on the
// handle, or as the test probe decides.
NTSTATUS QueryItem(HANDLE item, DWORD* attributes, bool* link) {
  FILE_ATTRIBUTE_TAG_INFORMATION info = {};
  IO_STATUS_BLOCK io = {};
  NTSTATUS status =
      NtQueryInformationFile(item, &io, &info, sizeof(info), FileAttributeTagInformation);
  if (status < 0) return status;
  *attributes = info.FileAttributes;
  if (g_probe != nullptr) {
    *link = g_probe(item);
  } else {
    *link = (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
            IsReparseTagNameSurrogate(info.ReparseTag);
  }
  return kSuccess;
}

// Opens a folder to pass through or to keep, refusing a link. On the way to an item, a missing
// folder or a file in its place is a missing path, as the system reports it.
AnchorResult OpenFolderIn(HANDLE parent, const std::wstring& name, ACCESS_MASK access,
                          bool onTheWay, UniqueHandle* folder) {
  NTSTATUS status =
      OpenRelative(parent, name, access, kShareAll, FILE_OPEN, FILE_DIRECTORY_FILE, folder);
  if (status == kAccessDenied && access != kPassAccess) {
    status =
        OpenRelative(parent, name, kPassAccess, kShareAll, FILE_OPEN, FILE_DIRECTORY_FILE, folder);
  }
  if (onTheWay && (status == kNotADirectory || status == kNameNotFound)) {
    return Result(AnchorStatus::kMissing, ERROR_PATH_NOT_FOUND);
  }
  if (status < 0) return FromStatus(status);
  DWORD attributes = 0;
  bool link = false;
  status = QueryItem(folder->Get(), &attributes, &link);
  if (status < 0) return FromStatus(status);
  if (link) {
    folder->Reset();
    return BehindLink();
  }
  return AnchorResult{};
}

// The folder that holds an item: the anchor itself or a folder opened below it.
struct ParentFolder {
  HANDLE anchor = nullptr;
  UniqueHandle owned;
  HANDLE Get() const { return owned ? owned.Get() : anchor; }
};

// Opens every folder on the way to the item `relative` names, each relative to the one
// before, and leaves the last of them in `parent` and the item's name in `name`.
AnchorResult Walk(HANDLE anchor, const std::wstring& relative, ParentFolder* parent,
                  std::wstring* name) {
  std::vector<std::wstring> components;
  if (!SplitComponents(relative, &components)) return InvalidName();
  parent->anchor = anchor;
  for (size_t i = 0; i + 1 < components.size(); ++i) {
    UniqueHandle next;
    AnchorResult result = OpenFolderIn(parent->Get(), components[i], kPassAccess, true, &next);
    if (!result.Done()) return result;
    parent->owned = std::move(next);
  }
  *name = std::move(components.back());
  return AnchorResult{};
}

NTSTATUS SetAttributes(HANDLE item, DWORD attributes) {
  FILE_BASIC_INFORMATION info = {};
  info.FileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
  IO_STATUS_BLOCK io = {};
  return NtSetInformationFile(item, &io, &info, sizeof(info), FileBasicInformation);
}

NTSTATUS MarkForDeletion(HANDLE item) {
  FILE_DISPOSITION_INFORMATION info = {};
  info.DoDeleteFile = TRUE;
  IO_STATUS_BLOCK io = {};
  return NtSetInformationFile(item, &io, &info, sizeof(info), FileDispositionInformation);
}

// Deletes the item through its own handle: a link as itself, otherwise only the kind asked
// for. The item goes when the handle closes, at the end of this function.
AnchorResult DeleteItem(HANDLE anchor, const std::wstring& relative, bool folder,
                        ReadOnlyFile readOnly) {
  ParentFolder parent;
  std::wstring name;
  AnchorResult result = Walk(anchor, relative, &parent, &name);
  if (!result.Done()) return result;
  UniqueHandle item;
  const ACCESS_MASK access = DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
  NTSTATUS status = OpenRelative(parent.Get(), name, access | FILE_WRITE_ATTRIBUTES, kShareAll,
                                 FILE_OPEN, 0, &item);
  if (status == kAccessDenied) {
    status = OpenRelative(parent.Get(), name, access, kShareAll, FILE_OPEN, 0, &item);
  }
  if (status < 0) return FromStatus(status);
  DWORD attributes = 0;
  bool link = false;
  status = QueryItem(item.Get(), &attributes, &link);
  if (status < 0) return FromStatus(status);
  const bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (!link && isFolder != folder) {
    return Result(AnchorStatus::kWrongKind, folder ? ERROR_DIRECTORY : ERROR_ACCESS_DENIED);
  }
  // A read-only file cannot be marked for deletion; a folder keeps its own attributes.
  const bool clearReadOnly =
      !folder && readOnly == ReadOnlyFile::kClear && (attributes & FILE_ATTRIBUTE_READONLY);
  if (clearReadOnly) {
    status = SetAttributes(item.Get(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (status < 0) return FromStatus(status);
  }
  status = MarkForDeletion(item.Get());
  if (status < 0 && clearReadOnly) SetAttributes(item.Get(), attributes);
  return FromStatus(status);
}

// The root of a full path: "C:\", "\\server\share\", or either behind "\\?\" or "\\.\"
// ("\\?\UNC\server\share\", "\\?\Volume{...}\"); the rest is set in `rest`.
bool SplitRoot(const std::wstring& path, std::wstring* root, std::wstring* rest) {
  size_t end = 0;
  auto skipComponent = [&path](size_t from) {
    size_t next = path.find_first_of(L"\\/", from);
    return next == std::wstring::npos || next == from ? std::wstring::npos : next + 1;
  };
  if (path.size() >= 3 && path[1] == L':' && IsSeparator(path[2])) {
    end = 3;
  } else if (path.size() > 4 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
             (path[2] == L'?' || path[2] == L'.') && IsSeparator(path[3])) {
    const bool unc = path.compare(4, 4, L"UNC\\") == 0;
    end = skipComponent(unc ? 8 : 4);
    if (unc && end != std::wstring::npos) end = skipComponent(end);
  } else if (path.size() > 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    end = skipComponent(2);
    if (end != std::wstring::npos) end = skipComponent(end);
  } else {
    return false;
  }
  if (end == std::wstring::npos) return false;
  *root = path.substr(0, end);
  *rest = path.substr(end);
  while (!rest->empty() && IsSeparator(rest->back())) rest->pop_back();
  return true;
}

// The full path of `path` as the system resolves "..", "/" and trailing dots and blanks.
std::wstring FullPath(const std::wstring& path) {
  DWORD units = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (units == 0) return std::wstring();
  std::wstring full(units, L'\0');
  units = GetFullPathNameW(path.c_str(), units, &full[0], nullptr);
  full.resize(units);
  return full;
}

// Opens the root of the full path `path` and sets `rest` to the path below it.
AnchorResult OpenRoot(const std::wstring& path, AnchoredFolder* root, std::wstring* rest) {
  std::wstring rootPath;
  if (!SplitRoot(FullPath(path), &rootPath, rest)) return InvalidName();
  return root->Open(rootPath);
}

}  // namespace

AnchorResult AnchoredFolder::Open(const std::wstring& folder) {
  handle_.Reset();
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
  UniqueHandle opened(
      CreateFileW(folder.c_str(), kListAccess, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr));
  if (!opened && GetLastError() == ERROR_ACCESS_DENIED) {
    opened.Reset(CreateFileW(folder.c_str(), kPassAccess, kShareAll, nullptr, OPEN_EXISTING, flags,
                             nullptr));
  }
  if (!opened) {
    const DWORD error = GetLastError();
    const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return Result(missing ? AnchorStatus::kMissing : AnchorStatus::kFailed, error);
  }
  DWORD attributes = 0;
  bool link = false;
  NTSTATUS status = QueryItem(opened.Get(), &attributes, &link);
  if (status < 0) return FromStatus(status);
  if (link) return BehindLink();
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return Result(AnchorStatus::kWrongKind, ERROR_DIRECTORY);
  }
  handle_ = std::move(opened);
  return AnchorResult{};
}

AnchorResult AnchoredFolder::OpenFromRoot(const std::wstring& folder) {
  handle_.Reset();
  AnchoredFolder root;
  std::wstring rest;
  AnchorResult result = OpenRoot(folder, &root, &rest);
  if (!result.Done() || rest.empty()) {
    if (result.Done()) handle_ = std::move(root.handle_);
    return result;
  }
  return root.OpenFolder(rest, this);
}

AnchorResult AnchoredFolder::Inspect(const std::wstring& relative, ItemKind* kind) const {
  *kind = ItemKind::kMissing;
  ParentFolder parent;
  std::wstring name;
  AnchorResult result = Walk(handle_.Get(), relative, &parent, &name);
  if (!result.Done()) return result;
  UniqueHandle item;
  NTSTATUS status = OpenRelative(parent.Get(), name, kPassAccess, kShareAll, FILE_OPEN, 0, &item);
  if (status == kNameNotFound) return AnchorResult{};
  if (status < 0) return FromStatus(status);
  DWORD attributes = 0;
  bool link = false;
  status = QueryItem(item.Get(), &attributes, &link);
  if (status < 0) return FromStatus(status);
  *kind = link                                      ? ItemKind::kLink
          : (attributes & FILE_ATTRIBUTE_DIRECTORY) ? ItemKind::kFolder
                                                    : ItemKind::kFile;
  return AnchorResult{};
}

AnchorResult AnchoredFolder::OpenFolder(const std::wstring& relative,
                                        AnchoredFolder* folder) const {
  ParentFolder parent;
  std::wstring name;
  AnchorResult result = Walk(handle_.Get(), relative, &parent, &name);
  if (!result.Done()) return result;
  UniqueHandle opened;
  result = OpenFolderIn(parent.Get(), name, kListAccess, false, &opened);
  if (result.Done()) folder->handle_ = std::move(opened);
  return result;
}

AnchorResult AnchoredFolder::MakeFolder(const std::wstring& relative,
                                        AnchoredFolder* folder) const {
  ParentFolder parent;
  std::wstring name;
  AnchorResult result = Walk(handle_.Get(), relative, &parent, &name);
  if (!result.Done()) return result;
  UniqueHandle created;
  ULONG_PTR outcome = 0;
  NTSTATUS status = OpenRelative(parent.Get(), name, kListAccess, kShareAll, FILE_OPEN_IF,
                                 FILE_DIRECTORY_FILE, &created, &outcome);
  if (status == kAccessDenied) {
    status = OpenRelative(parent.Get(), name, kPassAccess, kShareAll, FILE_OPEN_IF,
                          FILE_DIRECTORY_FILE, &created, &outcome);
  }
  if (status == kNotADirectory) {
    // A file stands there; a link to a file is named as a link.
    UniqueHandle item;
    DWORD attributes = 0;
    bool link = false;
    if (OpenRelative(parent.Get(), name, kPassAccess, kShareAll, FILE_OPEN, 0, &item) >= 0 &&
        QueryItem(item.Get(), &attributes, &link) >= 0 && link) {
      return BehindLink();
    }
  }
  if (status < 0) return FromStatus(status);
  if (outcome != FILE_CREATED) {
    DWORD attributes = 0;
    bool link = false;
    status = QueryItem(created.Get(), &attributes, &link);
    if (status < 0) return FromStatus(status);
    if (link) return BehindLink();
    result.error = ERROR_ALREADY_EXISTS;
  }
  if (folder != nullptr) folder->handle_ = std::move(created);
  return result;
}

AnchorResult AnchoredFolder::OpenFile(const std::wstring& relative, DWORD access, DWORD share,
                                      UniqueHandle* file) const {
  ParentFolder parent;
  std::wstring name;
  AnchorResult result = Walk(handle_.Get(), relative, &parent, &name);
  if (!result.Done()) return result;
  NTSTATUS status = OpenRelative(parent.Get(), name, access | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                 share, FILE_OPEN, FILE_NON_DIRECTORY_FILE, file);
  if (status < 0) return FromStatus(status);
  DWORD itemAttributes = 0;
  bool link = false;
  status = QueryItem(file->Get(), &itemAttributes, &link);
  if (status >= 0 && !link) return result;
  file->Reset();
  return status < 0 ? FromStatus(status) : BehindLink();
}

AnchorResult AnchoredFolder::MakeFile(const std::wstring& relative, ExistingFile existing,
                                      DWORD access, DWORD share, UniqueHandle* file) const {
  ParentFolder parent;
  std::wstring name;
  AnchorResult result = Walk(handle_.Get(), relative, &parent, &name);
  if (!result.Done()) return result;
  const ACCESS_MASK fileAccess = access | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
  auto open = [&](ULONG disposition, ACCESS_MASK mask, ULONG shareMode, ULONG options,
                  UniqueHandle* item) {
    return OpenRelative(parent.Get(), name, mask, shareMode, disposition, options, item);
  };
  // A new file cannot be a link. An existing one is looked at on a handle that changes nothing
  // before it is opened or emptied, and the handle that is kept is looked at once more.
  NTSTATUS status = open(FILE_CREATE, fileAccess, share, FILE_NON_DIRECTORY_FILE, file);
  if (status >= 0) return result;
  if (status != kNameCollision) return FromStatus(status);
  if (existing == ExistingFile::kFail) return Result(AnchorStatus::kFailed, ERROR_FILE_EXISTS);
  UniqueHandle present;
  status = open(FILE_OPEN, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE, kShareAll, 0,
                &present);
  if (status == kAccessDenied) status = open(FILE_OPEN, kPassAccess, kShareAll, 0, &present);
  if (status < 0) return FromStatus(status);
  DWORD itemAttributes = 0;
  bool link = false;
  status = QueryItem(present.Get(), &itemAttributes, &link);
  if (status < 0) return FromStatus(status);
  if (link) return BehindLink();
  if (itemAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    return Result(AnchorStatus::kWrongKind, ERROR_ACCESS_DENIED);
  }
  if (existing == ExistingFile::kReplace && (itemAttributes & FILE_ATTRIBUTE_READONLY)) {
    SetAttributes(present.Get(), itemAttributes & ~FILE_ATTRIBUTE_READONLY);
  }
  present.Reset();
  UniqueHandle opened;
  const ULONG disposition = existing == ExistingFile::kReplace ? FILE_OVERWRITE : FILE_OPEN;
  status = open(disposition, fileAccess, share, FILE_NON_DIRECTORY_FILE, &opened);
  if (status < 0) return FromStatus(status);
  status = QueryItem(opened.Get(), &itemAttributes, &link);
  if (status < 0) return FromStatus(status);
  if (link) return BehindLink();
  result.error = ERROR_ALREADY_EXISTS;
  *file = std::move(opened);
  return result;
}

AnchorResult AnchoredFolder::RemoveFile(const std::wstring& relative, ReadOnlyFile readOnly) const {
  return DeleteItem(handle_.Get(), relative, false, readOnly);
}

AnchorResult AnchoredFolder::RemoveEmptyFolder(const std::wstring& relative) const {
  return DeleteItem(handle_.Get(), relative, true, ReadOnlyFile::kKeep);
}

AnchorResult AnchoredFolder::List(std::vector<FolderEntry>* entries) const {
  entries->clear();
  std::vector<ULONGLONG> buffer(8192);  // 64 KB, aligned for the entries
  for (BOOLEAN restart = TRUE;; restart = FALSE) {
    IO_STATUS_BLOCK io = {};
    NTSTATUS status =
        NtQueryDirectoryFile(handle_.Get(), nullptr, nullptr, nullptr, &io, buffer.data(),
                             static_cast<ULONG>(buffer.size() * sizeof(buffer[0])),
                             kFullDirectoryInformation, FALSE, nullptr, restart);
    if (status == kNoMoreFiles) return AnchorResult{};
    if (status < 0) return FromStatus(status);
    const BYTE* at = reinterpret_cast<const BYTE*>(buffer.data());
    for (;;) {
      const auto* entry = reinterpret_cast<const FullDirectoryEntry*>(at);
      std::wstring name(entry->fileName, entry->fileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") {
        const bool reparse = (entry->fileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        entries->push_back(
            FolderEntry{std::move(name), entry->fileAttributes, reparse ? entry->eaSize : 0});
      }
      if (entry->nextEntryOffset == 0) break;
      at += entry->nextEntryOffset;
    }
  }
}

AnchorResult OpenParentFromRoot(const std::wstring& path, AnchoredFolder* parent,
                                std::wstring* name) {
  AnchoredFolder root;
  std::wstring rest;
  AnchorResult result = OpenRoot(path, &root, &rest);
  if (!result.Done()) return result;
  std::vector<std::wstring> components;
  if (rest.empty() || !SplitComponents(rest, &components)) return InvalidName();
  *name = components.back();
  if (components.size() == 1) {
    *parent = std::move(root);
    return result;
  }
  const size_t parentLength = rest.size() - name->size() - 1;
  return root.OpenFolder(rest.substr(0, parentLength), parent);
}

void SetLinkProbeForTesting(LinkProbe probe) { g_probe = probe; }
