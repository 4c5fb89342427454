// Checks of the scripts at build time, so that a mistyped function or hook name shows up
// when the installer is built rather than when it runs on a customer's machine.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "globaluses.h"

struct CheckedScript {
  std::string path;  // as the warnings name it
  std::vector<GlobalUse> uses;
  bool install = false;  // the install script, which must define QLMSE_OnInstall
};

// The warnings, one line each ("<path>:<line>: ..."), in script and line order:
// - a read of a global that no script assigns and that is neither known to the host
//   (IsKnownGlobal) nor among `hostGlobals` (the option globals the skin names);
// - an assignment of a global that begins with "QLMSE_" but is none of the hooks;
// - an install script that does not define QLMSE_OnInstall.
std::vector<std::string> CheckScripts(const std::vector<CheckedScript>& scripts,
                                      const std::set<std::string>& hostGlobals);
