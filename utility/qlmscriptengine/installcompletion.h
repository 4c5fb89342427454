// The point where an installation is complete: when QLMSE_BeforeComplete has returned. The
// completion steps of the script library run first (removing what an earlier version wrote
// and this one no longer does), then the journal commits: from here on nothing is undone.
#pragma once
#include "luaheaders.h"

// Runs the completion steps (a script error in one ends the run, undoing the installation)
// and commits the journal.
void CompleteInstallation();

// Script function: registers its argument, a function, as a completion step; steps run in the
// order they were registered.
int RegisterCompletionStep(lua_State* L);
