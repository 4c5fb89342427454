#include "chunkcompiler.h"

#include <memory>

#include "chunkwriter.h"
#include "hostfs.h"
#include "luainternals.h"

namespace {

using LuaState = std::unique_ptr<lua_State, decltype(&lua_close)>;

// The text that luaL_loadfile hands the parser: without a UTF-8 byte order mark, and with a
// first line that begins with "#" (a Unix interpreter line) replaced by an empty one.
std::string SourceText(const std::string& file) {
  size_t start = file.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  if (start < file.size() && file[start] == '#') {
    const size_t lineEnd = file.find('\n', start);
    return "\n" + (lineEnd == std::string::npos ? std::string() : file.substr(lineEnd + 1));
  }
  return file.substr(start);
}

int Load(lua_State* L, const std::string& text, const std::string& chunkName) {
  return luaL_loadbufferx(L, text.data(), text.size(), chunkName.c_str(), "t");
}

}  // namespace

bool LoadScript(lua_State* L, const std::string& path, const std::vector<Define>& defines,
                std::string& error) {
  std::string file;
  if (!ReadWholeFile(path, file, error)) return false;
  const std::string text = DefinePrologue(L, defines) + SourceText(file);
  if (Load(L, text, "@" + BaseName(path)) == LUA_OK) return true;
  // Loaded again under an empty chunk name, the message begins with ":<line>:".
  lua_pop(L, 1);
  Load(L, text, "=");
  const char* message = lua_tostring(L, -1);
  const std::string detail = message ? message : "cannot be compiled";
  error = path + (detail[0] == ':' ? detail : ": " + detail);
  lua_pop(L, 1);
  return false;
}

bool CompileScript(const std::string& path, const std::vector<Define>& defines,
                   CompiledScript& script, std::string& error) {
  LuaState L(luaL_newstate(), &lua_close);
  if (!L) {
    error = "out of memory";
    return false;
  }
  if (!LoadScript(L.get(), path, defines, error)) return false;
  const Proto* main = LoadedProto(L.get());
  script.uses.clear();
  CollectGlobalUses(main, script.uses);
  script.calls.clear();
  CollectCalls(main, script.calls);
  script.fields.clear();
  CollectFieldNames(main, script.fields);
  if (!WriteChunk32(main, script.chunk)) {
    error = path + ": too large for a 32-bit chunk";
    return false;
  }
  return true;
}
