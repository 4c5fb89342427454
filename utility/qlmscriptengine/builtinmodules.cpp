#include "builtinmodules.h"

#include <cstddef>

#include "lua_process.h"

extern const unsigned char kQlmSetupSource[];
extern const size_t kQlmSetupSourceSize;

namespace {

struct BuiltInModule {
  const char* name;
  const char* chunkName;  // "@file": errors inside the module name its file and line
  const unsigned char* source;
  const size_t* size;
  // Functions of the host for the module alone (its second argument, a table), for work that
  // must be done on handles rather than through the installation functions' paths and ids.
  const luaL_Reg* host;
};

const luaL_Reg kQlmSetupHost[] = {
    {"EndProcessesIn", SetupEndProcessesIn},
    {nullptr, nullptr},
};

const BuiltInModule kBuiltInModules[] = {
    {"qlmsetup", "@qlmsetup.lua", kQlmSetupSource, &kQlmSetupSourceSize, kQlmSetupHost},
};

// The loader that `require` calls with the module's name: runs the module's chunk and returns
// its value.
int LoadBuiltInModule(lua_State* L) {
  const auto* module = static_cast<const BuiltInModule*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (luaL_loadbuffer(L, reinterpret_cast<const char*>(module->source), *module->size,
                      module->chunkName) != LUA_OK) {
    return lua_error(L);
  }
  lua_pushstring(L, module->name);
  lua_newtable(L);
  luaL_setfuncs(L, module->host, 0);
  lua_call(L, 2, 1);
  return 1;
}

}  // namespace

void OpenBuiltInModules(lua_State* L) {
  lua_getglobal(L, LUA_LOADLIBNAME);
  lua_pushliteral(L, "");
  lua_setfield(L, -2, "path");
  lua_pushliteral(L, "");
  lua_setfield(L, -2, "cpath");
  lua_getfield(L, -1, "preload");
  for (const BuiltInModule& module : kBuiltInModules) {
    lua_pushlightuserdata(L, const_cast<BuiltInModule*>(&module));
    lua_pushcclosure(L, LoadBuiltInModule, 1);
    lua_setfield(L, -2, module.name);
  }
  lua_pop(L, 2);
}
