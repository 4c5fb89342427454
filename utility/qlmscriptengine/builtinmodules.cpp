#include "builtinmodules.h"

#include <cstddef>

#include "lua_setupcore.h"

extern const unsigned char kQlmSetupSource[];
extern const size_t kQlmSetupSourceSize;

namespace {

struct BuiltInModule {
  const char* name;
  const char* chunkName;  // "@file": errors inside the module name its file and line
  const unsigned char* source;
  const size_t* size;
};

const BuiltInModule kBuiltInModules[] = {
    {"qlmsetup", "@qlmsetup.lua", kQlmSetupSource, &kQlmSetupSourceSize},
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
  lua_call(L, 1, 1);
  return 1;
}

// Modules written in C++, for the library modules above.
const luaL_Reg kNativeModules[] = {
    {"qlmsetup.core", OpenSetupCoreModule},
};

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
  for (const luaL_Reg& module : kNativeModules) {
    lua_pushcfunction(L, module.func);
    lua_setfield(L, -2, module.name);
  }
  lua_pop(L, 2);
}
