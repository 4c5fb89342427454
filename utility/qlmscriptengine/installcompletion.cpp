#include "installcompletion.h"

#include "installjournal.h"
#include "qlmscriptengine.h"

namespace {

// The steps, in a table of the registry under this key.
const char kStepsKey = 0;

void PushSteps(lua_State* L) {
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kStepsKey);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushvalue(L, -1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kStepsKey);
}

}  // namespace

int RegisterCompletionStep(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  PushSteps(L);
  lua_pushvalue(L, 1);
  lua_rawseti(L, -2, static_cast<int>(lua_rawlen(L, -2)) + 1);
  lua_pop(L, 1);
  return 0;
}

void CompleteInstallation() {
  QLMScriptEngine& engine = QLMScriptEngine::Instance();
  lua_State* L = engine.State();
  PushSteps(L);
  const int count = static_cast<int>(lua_rawlen(L, -1));
  for (int i = 1; i <= count; ++i) {
    lua_rawgeti(L, -1, i);
    // A failing step ends the run through the script-error handler, which undoes it all.
    engine.CallProtected(0, 0);
  }
  lua_pop(L, 1);
  lua_pushnil(L);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kStepsKey);
  InstallJournal::Instance().Commit();
}
