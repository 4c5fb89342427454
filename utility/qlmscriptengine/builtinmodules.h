// Script modules that the host carries itself. `require` finds them through package.preload,
// and the search paths for module files and libraries are emptied, so that no module is ever
// loaded from the program's folder, the current folder or a folder named by LUA_PATH or
// LUA_CPATH (a downloaded installer's neighbours could plant one there).
#pragma once
#include "luaheaders.h"

void OpenBuiltInModules(lua_State* L);
