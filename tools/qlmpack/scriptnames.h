// The globals that installer and uninstaller scripts find without assigning them, and the
// hooks the installer calls.
#pragma once
#include <set>
#include <string>

// The five hooks, in the order the installer calls them.
extern const char* const kHooks[5];
extern const char kInstallHook[];

bool IsHook(const std::string& name);

// Whether the host provides `name` to scripts or reads it from them: the standard library of
// the installer's Lua 5.2 (with its 5.1 compatibility names), the script types, the forty
// installation functions, the configuration globals and the hooks.
bool IsKnownGlobal(const std::string& name);

// The globals that the host and Lua give scripts (the standard library, the script types and
// the installation functions), without those that scripts set for the host.
const std::set<std::string>& ProvidedGlobalNames();

// Whether `name` is a method of a value that Lua or the host gives scripts: of text (the string
// library's functions), of files (io), of RawBuffer and of DllManager objects. The methods of
// qlmsetup's records and of the scripts' own tables are found in their code (callsites.h).
bool IsValueMethod(const std::string& name);
