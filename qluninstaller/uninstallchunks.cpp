#include "uninstallchunks.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>

#include "debugoutput.h"
#include "installintegrity.h"
#include "qlmscriptengine.h"
#include "stringconv.h"

const wchar_t kConfigChunkFile[] = L"Global_var.luac";
const wchar_t kUninstallChunkFile[] = L"UninstScript.luac";

namespace {

constexpr size_t kMaxChunkSize = 0x4000000;  // 64 MB: far beyond any script chunk

// A chunk that an elevated uninstaller may run: written by the installation (its hash kept in
// the uninstall entry), or by an administrator.
bool ReadChunkFile(const std::wstring& folder, const wchar_t* file, std::string& bytes,
                   bool& untrusted) {
  std::wstring reason;
  const InstallFileRead read = ReadInstallFile(folder, file, kMaxChunkSize, bytes, reason);
  untrusted = read == InstallFileRead::kUntrusted;
  if (read != InstallFileRead::kRead || bytes.empty()) {
    DebugLine(L"%s (error %lu)\r\n", reason.empty() ? file : reason.c_str(), GetLastError());
    return false;
  }
  return true;
}

// Loads a chunk without running it, so that the original uninstaller can check the uninstall
// chunk and leave running it to the copy.
bool CheckChunk(const std::string& bytes, const std::string& chunkName) {
  lua_State* L = QLMScriptEngine::Instance().State();
  const bool loaded = luaL_loadbuffer(L, bytes.data(), bytes.size(), chunkName.c_str()) == LUA_OK;
  if (!loaded) DebugLine(L"%s\r\n", Utf8ToWide(lua_tostring(L, -1)).c_str());
  lua_pop(L, 1);
  return loaded;
}

}  // namespace

bool LoadUninstallChunks(const std::wstring& folder, bool runUninstallChunk,
                         std::wstring& failedFile, bool& untrusted) {
  QLMScriptEngine& engine = QLMScriptEngine::Instance();
  untrusted = false;
  for (const wchar_t* file : {kConfigChunkFile, kUninstallChunkFile}) {
    failedFile = file;
    std::string bytes;
    if (!ReadChunkFile(folder, file, bytes, untrusted)) return false;
    const std::string chunkName = WideToAnsi(file);
    const bool run = file == kConfigChunkFile || runUninstallChunk;
    if (run ? !engine.DoBuffer(bytes.data(), bytes.size(), chunkName.c_str())
            : !CheckChunk(bytes, chunkName)) {
      return false;
    }
  }
  failedFile.clear();
  return true;
}

std::wstring ProductName() {
  return QLMScriptEngine::Instance().GetGlobalString("global_product_name");
}

// One uninstaller per installed product: the object is named after the product folder (in
// lower case, as the file system compares; a backslash is not allowed in the name).
std::wstring UninstallInstanceName(const std::wstring& folder) {
  std::wstring name = folder;
  std::transform(name.begin(), name.end(), name.begin(),
                 [](wchar_t c) { return c == L'\\' ? L'/' : std::towlower(c); });
  return L"Global\\QLMUninstall:" + name;
}
