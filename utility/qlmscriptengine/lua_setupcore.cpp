#include "lua_setupcore.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "adminonly.h"
#include "anchoredfolder.h"
#include "debugoutput.h"
#include "elevation.h"
#include "installcompletion.h"
#include "installintegrity.h"
#include "installjournal.h"
#include "installrecord.h"
#include "lua_args.h"
#include "lua_process.h"
#include "pathcompare.h"
#include "recordremoval.h"
#include "sha256.h"
#include "stringconv.h"

namespace {

constexpr DWORD kMaxRecordSize = 64u << 20;

std::wstring WideArgument(lua_State* L, int index) {
  size_t length = 0;
  const char* text = luaL_checklstring(L, index, &length);
  return Utf8ToWide(text, length);
}

int RaiseError(lua_State* L, const std::wstring& message) {
  luaL_where(L, 2);
  PushWide(L, L"qlmsetup: " + message);
  lua_concat(L, 2);
  return lua_error(L);
}

void PushEntries(lua_State* L, const std::vector<RecordEntry>& entries) {
  lua_createtable(L, static_cast<int>(entries.size()), 0);
  for (size_t i = 0; i < entries.size(); ++i) {
    lua_createtable(L, static_cast<int>(entries[i].fields.size()) + 1, 0);
    PushWide(L, entries[i].kind);
    lua_rawseti(L, -2, 1);
    for (size_t f = 0; f < entries[i].fields.size(); ++f) {
      PushWide(L, entries[i].fields[f]);
      lua_rawseti(L, -2, static_cast<int>(f) + 2);
    }
    lua_rawseti(L, -2, static_cast<int>(i) + 1);
  }
}

std::vector<RecordEntry> EntriesArgument(lua_State* L, int index) {
  luaL_checktype(L, index, LUA_TTABLE);
  std::vector<RecordEntry> entries;
  const int count = static_cast<int>(lua_rawlen(L, index));
  for (int i = 1; i <= count; ++i) {
    lua_rawgeti(L, index, i);
    if (lua_istable(L, -1)) {
      RecordEntry entry;
      const int fields = static_cast<int>(lua_rawlen(L, -1));
      for (int f = 1; f <= fields; ++f) {
        lua_rawgeti(L, -1, f);
        const std::wstring text = TextArgument(L, -1);
        lua_pop(L, 1);
        if (f == 1) {
          entry.kind = text;
        } else {
          entry.fields.push_back(text);
        }
      }
      entries.push_back(entry);
    }
    lua_pop(L, 1);
  }
  return entries;
}

void PushList(lua_State* L, const std::vector<std::wstring>& items) {
  lua_createtable(L, static_cast<int>(items.size()), 0);
  for (size_t i = 0; i < items.size(); ++i) {
    PushWide(L, items[i]);
    lua_rawseti(L, -2, static_cast<int>(i) + 1);
  }
}

// core.ReadRecord(folder, optional) -> entries | nil: the record of `folder`; nil when it has
// none and `optional` is set, or (optional) when it cannot be trusted, which is reported.
int ReadRecord(lua_State* L) {
  const std::wstring folder = WideArgument(L, 1);
  const bool optional = lua_toboolean(L, 2) != 0;
  const std::wstring path = folder + L"\\" + kRecordName;
  std::string bytes;
  std::wstring reason;
  const InstallFileRead read = ReadInstallFile(folder, kRecordName, kMaxRecordSize, bytes, reason);
  if (read == InstallFileRead::kMissing) {
    if (optional) return 0;
    return RaiseError(L, L"there is no install record " + path + L": nothing was removed");
  }
  std::vector<RecordEntry> entries;
  if (read == InstallFileRead::kRead) {
    if (ParseRecord(bytes, entries, reason)) {
      PushEntries(L, entries);
      return 1;
    }
    reason = path + L" " + reason;
  }
  if (optional) {
    DebugLine(L"qlmsetup: %s: not used\r\n", reason.c_str());
    return 0;
  }
  return RaiseError(L, reason + L": nothing was removed");
}

// core.CreateRecord(path): a new, empty record (an earlier file of that name is kept aside
// by the journal and replaced).
int CreateRecord(lua_State* L) {
  const std::wstring path = WideArgument(L, 1);
  if (!InstallJournal::Instance().BeforeFileWrite(path)) {
    return RaiseError(L, L"cannot create the install record " + path);
  }
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  const std::wstring text = L"\xFEFF" + RecordLine({Utf8ToWide(kRecordHeader)});
  DWORD written = 0;
  const DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (!file || !WriteFile(file.Get(), text.data(), bytes, &written, nullptr) || written != bytes) {
    return RaiseError(L, L"cannot create the install record " + path);
  }
  return 0;
}

// core.Append(path, kind, field...): one entry, written straight to the file so that a record
// survives an installation that ends halfway.
int AppendEntry(lua_State* L) {
  const std::wstring path = WideArgument(L, 1);
  std::vector<std::wstring> fields;
  for (int i = 2; i <= lua_gettop(L); ++i) {
    fields.push_back(WideArgument(L, i));
    if (!IsRecordField(fields.back())) {
      return RaiseError(L, L"a name with a tab or line break cannot be recorded: " + fields.back());
    }
  }
  UniqueHandle file(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  const std::wstring line = RecordLine(fields);
  const DWORD bytes = static_cast<DWORD>(line.size() * sizeof(wchar_t));
  DWORD written = 0;
  if (!file || !WriteFile(file.Get(), line.data(), bytes, &written, nullptr) || written != bytes) {
    return RaiseError(L, L"cannot write the install record " + path);
  }
  return 0;
}

// core.RemoveEntries(folder, entries [, superseding]) -> summary: the confined removal of what
// `entries` name. `superseding`: an installation removes what its earlier version wrote, so
// the product's shortcuts and keys are its own whichever folder the entry names.
int RemoveEntries(lua_State* L) {
  const std::wstring folder = WideArgument(L, 1);
  RemovalScope scope = ProductRemovalScope(folder);
  if (lua_toboolean(L, 3)) scope.ownsRegistration = true;
  const RemovalSummary summary = RemoveRecordEntries(EntriesArgument(L, 2), scope);
  if (!summary.error.empty()) return RaiseError(L, summary.error);
  lua_createtable(L, 0, 4);
  lua_pushunsigned(L, summary.removed);
  lua_setfield(L, -2, "removed");
  PushList(L, summary.kept);
  lua_setfield(L, -2, "kept");
  PushList(L, summary.atRestart);
  lua_setfield(L, -2, "atRestart");
  PushList(L, summary.skipped);
  lua_setfield(L, -2, "skipped");
  return 1;
}

// core.Canonical(path) -> the comparable form of a recorded path (the path itself when it
// has none).
int Canonical(lua_State* L) {
  const std::wstring path = WideArgument(L, 1);
  const std::wstring canonical = CanonicalRecordPath(path);
  PushWide(L, canonical.empty() ? path : canonical);
  return 1;
}

// core.CreatedFolder(folder) -> whether this installation created the folder.
int CreatedFolder(lua_State* L) {
  lua_pushboolean(L, InstallJournal::Instance().CreatedFolder(WideArgument(L, 1)));
  return 1;
}

// core.ReachedFolder(folder) -> whether this installation made or reached the folder (an
// extraction that passes a folder that is there already reaches it).
int ReachedFolder(lua_State* L) {
  lua_pushboolean(L, InstallJournal::Instance().ReachedFolder(WideArgument(L, 1)));
  return 1;
}

bool InsideProgramFiles(const std::wstring& folder) {
  for (int csidl : {CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86}) {
    wchar_t path[MAX_PATH] = {};
    if (SUCCEEDED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)) &&
        IsSameOrInside(folder, path)) {
      return true;
    }
  }
  wchar_t native[MAX_PATH] = {};
  return GetEnvironmentVariableW(L"ProgramW6432", native, MAX_PATH) > 0 &&
         IsSameOrInside(folder, native);
}

// core.Harden(folder) -> whether the folder got the administrators' access list: an elevated
// installation gives a folder outside the program-files folders (which protect what is made
// in them already) a list of its own, so that what a user may have prepared there no longer
// lets that user change the product.
int Harden(lua_State* L) {
  const std::wstring folder = WideArgument(L, 1);
  if (!ProcessIsElevated() || InsideProgramFiles(folder)) return PushBoolean(L, false);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
          kAdministratorsOnlyAccess, SDDL_REVISION_1, &descriptor, nullptr)) {
    return RaiseError(L, L"cannot protect the installation folder " + folder);
  }
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL acl = nullptr;
  GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted);
  const bool journaled = InstallJournal::Instance().BeforeSecurityChange(folder);
  const DWORD status =
      journaled
          ? SetNamedSecurityInfoW(const_cast<wchar_t*>(folder.c_str()), SE_FILE_OBJECT,
                                  DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                  nullptr, nullptr, acl, nullptr)
          : ERROR_ACCESS_DENIED;
  LocalFree(descriptor);
  if (status != ERROR_SUCCESS) {
    return RaiseError(L, L"cannot protect the installation folder " + folder);
  }
  DebugLine(L"qlmsetup: %s is for administrators to change\r\n", folder.c_str());
  return PushBoolean(L, true);
}

// core.Integrity(folder, name...) -> "name:sha256|..." for the files of the folder that exist.
int Integrity(lua_State* L) {
  const std::wstring folder = WideArgument(L, 1);
  std::wstring integrity;
  for (int i = 2; i <= lua_gettop(L); ++i) {
    const std::wstring name = WideArgument(L, i);
    std::string bytes;
    std::wstring reason;
    const InstallFileRead read = ReadInstallFile(folder, name, kMaxRecordSize, bytes, reason);
    if (read == InstallFileRead::kMissing) continue;
    // The installation vouches for the files it wrote itself.
    if (read != InstallFileRead::kRead && read != InstallFileRead::kUntrusted) {
      return RaiseError(L, reason);
    }
    if (!integrity.empty()) integrity += L'|';
    integrity += name + L":" + Sha256Hex(bytes.data(), bytes.size());
  }
  PushWide(L, integrity);
  return 1;
}

const luaL_Reg kFunctions[] = {
    {"ReadRecord", ReadRecord},
    {"CreateRecord", CreateRecord},
    {"Append", AppendEntry},
    {"RemoveEntries", RemoveEntries},
    {"Canonical", Canonical},
    {"CreatedFolder", CreatedFolder},
    {"ReachedFolder", ReachedFolder},
    {"OnComplete", RegisterCompletionStep},
    {"Harden", Harden},
    {"Integrity", Integrity},
    {"EndProcessesIn", SetupEndProcessesIn},
    {nullptr, nullptr},
};

}  // namespace

int OpenSetupCoreModule(lua_State* L) {
  luaL_newlib(L, kFunctions);
  lua_pushstring(L, WideToUtf8(kIntegrityValueName).c_str());
  lua_setfield(L, -2, "INTEGRITY_VALUE");
  return 1;
}
