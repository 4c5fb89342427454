// Ending a run before its end. Whatever way an installation ends early (a script error, Abort
// at the deletion prompt, os.exit in a script), what it changed is undone first, so the
// machine is as it was before the run.
#pragma once
#include "luaheaders.h"

// Undoes an installation that is not complete, then ends the process with `exitCode`.
[[noreturn]] void EndRunEarly(unsigned exitCode);

// Makes os.exit undo an installation that is not complete before the process ends.
void GuardScriptExit(lua_State* L);
