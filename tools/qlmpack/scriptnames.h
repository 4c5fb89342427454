// The globals that installer and uninstaller scripts find without assigning them, and the
// hooks the installer calls.
#pragma once
#include <string>

// The five hooks, in the order the installer calls them.
extern const char* const kHooks[5];
extern const char kInstallHook[];

bool IsHook(const std::string& name);

// Whether the host provides `name` to scripts or reads it from them: the standard library of
// the installer's Lua 5.2 (with its 5.1 compatibility names), the script types, the forty
// installation functions, the configuration globals and the hooks.
bool IsKnownGlobal(const std::string& name);
