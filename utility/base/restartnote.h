// Whether the run left something for the next restart of the machine (a file that was in use
// and is deleted or replaced then). A run that succeeded says so with its exit code, so that a
// deployment tool knows the machine must restart before the product is complete.
#pragma once

// Called by every step that registers a file operation for the next restart.
void NoteRestartRequired();
bool RestartRequired();

// /NORESTART: the run never restarts or shuts down the machine itself; a script that asks for
// it gets a refusal, and the restart counts as required (the caller restarts).
void RefuseRestarts();
bool RestartsRefused();
