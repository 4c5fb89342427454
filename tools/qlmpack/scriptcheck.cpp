/*
 * Produces build-time warnings for scripts. CheckScripts first gathers, across all scripts, the
 * globals any script assigns and the field names the scripts give tables. It then checks each
 * script's global uses and calls against those sets, the host's known names, the skin's globals
 * and the installer's resources. Each script's warnings pass through a set keyed by line and text,
 * so they come out in line order with exact repeats dropped. A missing install hook is reported
 * after them.
 */
#include "scriptcheck.h"

#include <algorithm>
#include <utility>

#include "scriptnames.h"
#include "setuplibrary.h"

namespace {

const char kHookPrefix[] = "QLMSE_";
const char kPayloadType[] = "_7Z";
const char kPayloadName[] = "APP.7Z";

using Found = std::set<std::pair<int, std::string>>;  // line and text, so that lines come in order

// Joins kHooks in array order with ", ".
std::string HookList() {
  std::string list;
  for (const char* hook : kHooks) list += (list.empty() ? "" : ", ") + std::string(hook);
  return list;
}

// A resource type or name as the installer looks it up: a name in upper case, a number
// (a string of digits) as "#<number>"; empty when qlmpack cannot tell (other letters than
// ASCII, other forms of numbers).
std::string LookedUp(const std::string& text, bool name) {
  // A name made only of digits is parsed from at most its first nine digits, which always fit an
  // unsigned long, and then masked to 16 bits; "70000" becomes "#4464". With `name` false, digits
  // stay as upper-cased text. Any byte at or above 0x80 gives an empty result, so no warning is
  // raised.
  if (text.empty()) return std::string();
  if (name && text.find_first_not_of("0123456789") == std::string::npos) {
    return "#" + std::to_string(std::stoul(text.substr(0, 9)) & 0xFFFF);
  }
  std::string upper;
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return std::string();
    upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  return upper;
}

bool IsText(const ScriptCall& call, size_t index) {
  return index < call.arguments.size() && call.arguments[index].kind == CallArgument::Kind::kString;
}

// Lua_UnCompress7z takes a file instead of the payload when its third argument is true.
bool PayloadMode(const ScriptCall& call) {
  if (call.arguments.size() < 3) return !call.open;
  const CallArgument& mode = call.arguments[2];
  return mode.kind == CallArgument::Kind::kNil ||
         (mode.kind == CallArgument::Kind::kBoolean && !mode.boolean);
}

// No warning is raised when the name cannot be resolved or the installer carries _7Z with that
// name. The message says whether the installer carries App.7z.
void CheckPayload(const ScriptCall& call, const CheckedInstaller& installer, Found& found) {
  const std::string name = LookedUp(call.arguments[0].text, true);
  if (name.empty() || installer.resources.count({kPayloadType, name})) return;
  const bool hasPayload = installer.resources.count({kPayloadType, kPayloadName}) != 0;
  found.emplace(call.line,
                "the installer carries no payload '" + call.arguments[0].text + "' (" +
                    (hasPayload ? "its payload is \"App.7z\""
                                : "it has none: build it with --payload or --payload-dir") +
                    ")");
}

// Lists the names the installer carries under the same type as a hint.
void CheckResource(const ScriptCall& call, const CheckedInstaller& installer, Found& found) {
  const std::string type = LookedUp(call.arguments[0].text, false);
  const std::string name = LookedUp(call.arguments[1].text, true);
  if (type.empty() || name.empty() || installer.resources.count({type, name})) return;
  std::string sameType;
  for (const auto& resource : installer.resources) {
    if (resource.first == type) sameType += (sameType.empty() ? "" : ", ") + resource.second;
  }
  found.emplace(call.line, "the installer carries no resource " + call.arguments[0].text + "/" +
                               call.arguments[1].text +
                               (sameType.empty() ? std::string(" (nor any of that type)")
                                                 : " (" + type + ": " + sameType + ")"));
}

// The unknown-method check runs in every script; the payload and resource checks run only in
// installer scripts. An unknown method returns early and skips those checks.
void CheckCall(const ScriptCall& call, bool inInstaller, const std::set<std::string>& fields,
               const CheckedInstaller& installer, Found& found) {
  if (call.method && !IsValueMethod(call.name) && !fields.count(call.name) &&
      !SetupLibraryFieldNames().count(call.name)) {
    found.emplace(call.line, "unknown method '" + call.name +
                                 "' (no record of qlmsetup, script type or table of the "
                                 "scripts has it)");
    return;
  }
  if (!inInstaller) return;
  const bool payload =
      call.method ? call.name == "Extract" : call.name == "Lua_UnCompress7z" && PayloadMode(call);
  const bool resource = call.name == (call.method ? "ExtractResource" : "Lua_ExtractResource");
  if (payload && IsText(call, 0)) CheckPayload(call, installer, found);
  if (resource && IsText(call, 0) && IsText(call, 1)) CheckResource(call, installer, found);
}

}  // namespace

// Globals and fields are collected from all scripts first. This way a global assigned in one
// script is not reported when another script reads it.
std::vector<std::string> CheckScripts(const std::vector<CheckedScript>& scripts,
                                      const CheckedInstaller& installer) {
  std::set<std::string> assigned;
  std::set<std::string> fields;
  for (const CheckedScript& script : scripts) {
    for (const GlobalUse& use : script.uses) {
      if (use.assigned) assigned.insert(use.name);
    }
    fields.insert(script.fields.begin(), script.fields.end());
  }
  std::vector<std::string> warnings;
  for (const CheckedScript& script : scripts) {
    Found found;
    bool definesInstallHook = false;
    for (const GlobalUse& use : script.uses) {
      if (use.assigned) {
        definesInstallHook = definesInstallHook || use.name == kInstallHook;
        // Compares the first six characters; sizeof counts the terminator, hence the -1.
        if (use.name.compare(0, sizeof(kHookPrefix) - 1, kHookPrefix) == 0 && !IsHook(use.name)) {
          found.emplace(use.line, "'" + use.name + "' is not a hook, so the installer never " +
                                      "calls it (the hooks: " + HookList() + ")");
        }
      } else if (!assigned.count(use.name) && !IsKnownGlobal(use.name) &&
                 !installer.skinGlobals.count(use.name)) {
        found.emplace(use.line, "unknown global '" + use.name + "'");
      }
    }
    for (const ScriptCall& call : script.calls) {
      CheckCall(call, script.inInstaller, fields, installer, found);
    }
    for (const auto& warning : found) {
      warnings.push_back(script.path + ":" + std::to_string(warning.first) + ": " +
                         warning.second);
    }
    // This warning has no line number and follows the script's lined warnings.
    if (script.install && !definesInstallHook) {
      warnings.push_back(script.path + ": defines no " + kInstallHook +
                         ", so the installer installs nothing");
    }
  }
  return warnings;
}
