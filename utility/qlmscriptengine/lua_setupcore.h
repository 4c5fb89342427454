// "qlmsetup.core": the host's half of the script library qlmsetup. The library keeps its
// recipes in Lua; what must not be left to script code runs here: the install record's file
// and its fields, the confined removal of what a record names, the trust an elevated process
// puts in a record, and the completion steps of an installation.
#pragma once
#include "luaheaders.h"

int OpenSetupCoreModule(lua_State* L);
