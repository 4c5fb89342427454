// The interpreter's own structures (compiled functions, constants, instructions), which
// qlmpack reads to write 32-bit chunks and to find the globals that scripts use. Lua is
// compiled as C++, so its headers come without extern "C".
#pragma once
#include <lauxlib.h>
#include <lua.h>

#include "lobject.h"
#include "lopcodes.h"
#include "lstate.h"  // GCObject, through which constants reach their strings

// The main function of the chunk that the last successful load left on top of the stack.
inline const Proto* LoadedProto(lua_State* L) {
  return static_cast<const LClosure*>(lua_topointer(L, -1))->p;
}
