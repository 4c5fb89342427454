#include "scriptcheck.h"

#include <algorithm>
#include <utility>

#include "scriptnames.h"

namespace {

const char kHookPrefix[] = "QLMSE_";

std::string HookList() {
  std::string list;
  for (const char* hook : kHooks) list += (list.empty() ? "" : ", ") + std::string(hook);
  return list;
}

}  // namespace

std::vector<std::string> CheckScripts(const std::vector<CheckedScript>& scripts,
                                      const std::set<std::string>& hostGlobals) {
  std::set<std::string> assigned;
  for (const CheckedScript& script : scripts) {
    for (const GlobalUse& use : script.uses) {
      if (use.assigned) assigned.insert(use.name);
    }
  }
  std::vector<std::string> warnings;
  for (const CheckedScript& script : scripts) {
    std::set<std::pair<int, std::string>> found;  // line and text, so that lines come in order
    bool definesInstallHook = false;
    for (const GlobalUse& use : script.uses) {
      if (use.assigned) {
        definesInstallHook = definesInstallHook || use.name == kInstallHook;
        if (use.name.compare(0, sizeof(kHookPrefix) - 1, kHookPrefix) == 0 && !IsHook(use.name)) {
          found.emplace(use.line, "'" + use.name + "' is not a hook, so the installer never " +
                                      "calls it (the hooks: " + HookList() + ")");
        }
      } else if (!assigned.count(use.name) && !IsKnownGlobal(use.name) &&
                 !hostGlobals.count(use.name)) {
        found.emplace(use.line, "unknown global '" + use.name + "'");
      }
    }
    for (const auto& warning : found) {
      warnings.push_back(script.path + ":" + std::to_string(warning.first) + ": " +
                         warning.second);
    }
    if (script.install && !definesInstallHook) {
      warnings.push_back(script.path + ": defines no " + kInstallHook +
                         ", so the installer installs nothing");
    }
  }
  return warnings;
}
