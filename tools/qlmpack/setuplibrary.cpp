/*
 * Once, on first call, loads the embedded qlmsetup text (mode "t") into a fresh Lua state and
 * collects its tables' field names. If the state or the load fails, an empty set is cached.
 */
#include "setuplibrary.h"

#include <cstddef>
#include <memory>

#include "callsites.h"
#include "luainternals.h"

extern const unsigned char kQlmSetupSource[];
extern const size_t kQlmSetupSourceSize;

const std::set<std::string>& SetupLibraryFieldNames() {
  static const std::set<std::string> names = [] {
    std::set<std::string> found;
    std::unique_ptr<lua_State, decltype(&lua_close)> L(luaL_newstate(), &lua_close);
    if (L && luaL_loadbufferx(L.get(), reinterpret_cast<const char*>(kQlmSetupSource),
                              kQlmSetupSourceSize, "@qlmsetup.lua", "t") == LUA_OK) {
      CollectFieldNames(LoadedProto(L.get()), found);
    }
    return found;
  }();
  return names;
}
