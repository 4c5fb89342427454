#include "runend.h"

#include <windows.h>

#include "installjournal.h"

namespace {

// os.exit as the script library defines it, behind the undoing of the installation.
int GuardedExit(lua_State* L) {
  InstallJournal::Instance().RollBack();
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

}  // namespace

void EndRunEarly(unsigned exitCode) {
  InstallJournal::Instance().RollBack();
  ExitProcess(exitCode);
}

void GuardScriptExit(lua_State* L) {
  lua_getglobal(L, LUA_OSLIBNAME);
  lua_getfield(L, -1, "exit");
  lua_pushcclosure(L, GuardedExit, 1);
  lua_setfield(L, -2, "exit");
  lua_pop(L, 1);
}
