// Checks of the scripts at build time, so that a mistyped function, hook, method or resource
// name shows up when the installer is built rather than when it runs on a customer's machine.
#pragma once
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "callsites.h"
#include "globaluses.h"

struct CheckedScript {
  std::string path;  // as the warnings name it
  std::vector<GlobalUse> uses;
  std::vector<ScriptCall> calls;
  std::set<std::string> fields;  // the field names it gives tables (CollectFieldNames)
  bool install = false;  // the install script, which must define QLMSE_OnInstall
  // Runs in the installer (the configuration and install scripts), so that the resources it
  // names are the installer's own.
  bool inInstaller = false;
};

// What the installer being built carries.
struct CheckedInstaller {
  // The option globals that the skin names.
  std::set<std::string> skinGlobals;
  // Its resources, type and name as ResourceId::Text() writes them ("LUA", "GLOBAL_VAR.LUAC";
  // "#24", "#1").
  std::set<std::pair<std::string, std::string>> resources;
};

// The warnings, one line each ("<path>:<line>: ..."), in script and line order:
// - a read of a global that no script assigns and that is neither known to the host
//   (IsKnownGlobal) nor among the skin's option globals;
// - an assignment of a global that begins with "QLMSE_" but is none of the hooks;
// - in a script that runs in the installer, a payload or resource named by literals that the
//   installer does not carry: Lua_UnCompress7z(name, ...) without file mode, object:Extract(name),
//   Lua_ExtractResource(type, name, ...) and object:ExtractResource(type, name, ...);
// - a method call object:name(...) where no value of Lua or the host (IsValueMethod), no
//   table of qlmsetup (SetupLibraryFieldNames) and no table of the scripts has that field;
// - an install script that does not define QLMSE_OnInstall.
std::vector<std::string> CheckScripts(const std::vector<CheckedScript>& scripts,
                                      const CheckedInstaller& installer);
