// The script-error handler: the message handler of every protected call. It writes the error
// and the call stack as debug-output lines and to the log, shows them in a message box when
// the run may show one (messagebox.h), and ends the process (exit code 0 unless the program
// chose another one).
#pragma once
#include <string>

#include "luaheaders.h"

// The box text: "<error>\n", the call-stack listing from level 0 (the running C function,
// normally the handler) outward, then the feedback sentence. The 8-bit part is converted
// with the thread ANSI code page.
std::wstring ComposeScriptErrorText(lua_State* L);

// "      <call stack>\n" and one line per activation record, starting at level 0.
std::string ComposeCallStack(lua_State* L);

// The caption of the box, in the language of the host's texts (hosttexts.h).
std::wstring ScriptErrorCaption();

// The exit code with which the engine ends the process after a script error. 0 unless the
// program sets another; the installer changes it as its hook steps go on (any thread may).
void SetScriptEndExitCode(unsigned code);
unsigned ScriptEndExitCode();

// The exit code with which the engine ends the process when the deletion prompt is answered
// with Abort; until the program sets one, the script end exit code.
void SetDeletionAbortExitCode(unsigned code);
unsigned DeletionAbortExitCode();

// lua_CFunction: writes the debug lines, shows the box (see above), undoes an installation
// that is not complete and ends the process with the script end exit code; never returns.
int ScriptErrorHandler(lua_State* L);
