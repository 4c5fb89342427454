/*
 * Turns the argument list into Options through a table that maps each option word to its kind and,
 * for value options, to the string field it fills. ParseOptions walks the arguments once,
 * consuming a value after each value or define option. It then calls CheckRequired, which checks
 * required options and their combinations and fills the default execution level. A request for
 * help or version skips those checks.
 */
#include "options.h"

#include <map>

#include "manifest.h"
#include "wingetmanifest.h"

const char kHelpText[] =
    "usage: qlmpack --stub <exe> --config <lua> --install <lua> [options] -o <exe>\n"
    "Builds a single-file installer from the installer program, the scripts, the skin and the\n"
    "payload.\n"
    "  --stub <exe>                the installer program (QLMInstaller.exe)\n"
    "  --config <lua>              the configuration script (resource GLOBAL_VAR.LUAC)\n"
    "  --install <lua>             the install script (resource INSTSCRIPT.LUAC)\n"
    "  --uninstall <lua>           the uninstall script (resource UNINSTSCRIPT.LUAC)\n"
    "  --skin <folder|zip>         the installer window's skin\n"
    "  --payload <7z>              a ready 7z archive as the payload\n"
    "  --payload-dir <folder>      the payload made from a folder (7z, LZMA2 on all cores)\n"
    "  --icon <ico>                the installer's icon\n"
    "  --uninstaller <exe>         the uninstaller program (resource EXE/UNINSTALL.EXE)\n"
    "  --execution-level <level>   requireAdministrator (default), highestAvailable or asInvoker\n"
    "  --sign <command>            signs every program written; {file} stands for its path\n"
    "  -D, --define NAME=VALUE     sets the global NAME before the configuration runs (repeatable)\n"
    "  --strict                    warnings fail the build\n"
    "  --json                      prints a summary as JSON on standard output\n"
    "  -o <exe>                    the installer to write\n"
    "  --winget <folder>           writes the package manager's manifest of the installer there\n"
    "  --winget-id <id>            its package identifier, Publisher.Package (with --winget)\n"
    "  --installer-url <url>       where the package manager downloads the installer (with --winget)\n"
    "  --license <text>            the package's licence (with --winget; default Proprietary)\n"
    "  --short-description <text>  one line about the package (with --winget; default name and version)\n"
    "  --help                      prints this text\n"
    "  --version                   prints qlmpack's version\n"
    "Exit codes: 0 built, 1 input or build error, 2 usage error.\n";

namespace {

// kValue options store the next argument in a string field, kDefine parses the next argument as
// NAME=VALUE, and the other kinds are flags with no value.
enum class Kind { kValue, kDefine, kStrict, kJson, kHelp, kVersion };

struct OptionRule {
  Kind kind;
  // Pointer to the Options field a kValue option fills; null for every other kind.
  std::string Options::*value;
};

// Built once on the first call; option words must match exactly, so "--stub=x" is an unknown
// option.
const std::map<std::string, OptionRule>& Rules() {
  static const std::map<std::string, OptionRule> rules = {
      {"--stub", {Kind::kValue, &Options::stub}},
      {"--config", {Kind::kValue, &Options::config}},
      {"--install", {Kind::kValue, &Options::install}},
      {"--uninstall", {Kind::kValue, &Options::uninstall}},
      {"--skin", {Kind::kValue, &Options::skin}},
      {"--payload", {Kind::kValue, &Options::payload}},
      {"--payload-dir", {Kind::kValue, &Options::payloadDir}},
      {"--icon", {Kind::kValue, &Options::icon}},
      {"--uninstaller", {Kind::kValue, &Options::uninstaller}},
      {"--execution-level", {Kind::kValue, &Options::executionLevel}},
      {"--sign", {Kind::kValue, &Options::sign}},
      {"-o", {Kind::kValue, &Options::output}},
      {"--winget", {Kind::kValue, &Options::winget}},
      {"--winget-id", {Kind::kValue, &Options::wingetId}},
      {"--installer-url", {Kind::kValue, &Options::installerUrl}},
      {"--license", {Kind::kValue, &Options::license}},
      {"--short-description", {Kind::kValue, &Options::shortDescription}},
      {"-D", {Kind::kDefine, nullptr}},
      {"--define", {Kind::kDefine, nullptr}},
      {"--strict", {Kind::kStrict, nullptr}},
      {"--json", {Kind::kJson, nullptr}},
      {"--help", {Kind::kHelp, nullptr}},
      {"--version", {Kind::kVersion, nullptr}}};
  return rules;
}

// Defines keep their command-line order; ParseDefine's message is passed on unchanged.
bool AddDefine(const std::string& text, Options& options, std::string& error) {
  Define define;
  if (!ParseDefine(text, define, error)) return false;
  options.defines.push_back(define);
  return true;
}

// The order of the checks decides which error is reported: the required options first, then the
// two payload options, then the winget options, and the execution level last.
bool CheckRequired(Options& options, std::string& error) {
  const std::pair<const char*, const std::string*> required[] = {
      {"--stub", &options.stub}, {"--config", &options.config},
      {"--install", &options.install}, {"-o", &options.output}};
  for (const auto& option : required) {
    if (option.second->empty()) {
      error = std::string("missing option ") + option.first;
      return false;
    }
  }
  if (!options.payload.empty() && !options.payloadDir.empty()) {
    error = "--payload and --payload-dir exclude each other";
    return false;
  }
  // The identifier and the download address are needed with --winget; the licence and the short
  // description may be left out.
  const struct {
    const char* name;
    const std::string* value;
    bool needed;
  } manifest[] = {{"--winget-id", &options.wingetId, true},
                  {"--installer-url", &options.installerUrl, true},
                  {"--license", &options.license, false},
                  {"--short-description", &options.shortDescription, false}};
  for (const auto& option : manifest) {
    // Any of these given without --winget is an error: "--license MIT" alone gives "--license
    // belongs to --winget".
    if (options.winget.empty() && !option.value->empty()) {
      error = std::string(option.name) + " belongs to --winget";
      return false;
    }
    if (!options.winget.empty() && option.needed && option.value->empty()) {
      error = std::string("--winget needs ") + option.name;
      return false;
    }
  }
  if (!options.winget.empty() &&
      !CheckWingetOptions(options.wingetId, options.installerUrl, options.license,
                          options.shortDescription, error)) {
    return false;
  }
  // The default is set only here, so it stays empty when help or version skips these checks.
  if (options.executionLevel.empty()) {
    options.executionLevel = kDefaultExecutionLevel;
  } else if (!IsExecutionLevel(options.executionLevel)) {
    error = "unknown execution level " + options.executionLevel;
    return false;
  }
  return true;
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& arguments, Options& options,
                  std::string& error) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // -DNAME=VALUE in one word, as makensis and compilers take it.
    if (argument.size() > 2 && argument.compare(0, 2, "-D") == 0) {
      if (!AddDefine(argument.substr(2), options, error)) return false;
      continue;
    }
    const auto rule = Rules().find(argument);
    if (rule == Rules().end()) {
      error = "unknown option " + argument;
      return false;
    }
    const Kind kind = rule->second.kind;
    if (kind == Kind::kValue || kind == Kind::kDefine) {
      // A value option as the last argument has nothing to take.
      if (i + 1 >= arguments.size()) {
        error = "option " + argument + " needs a value";
        return false;
      }
      // Incrementing i consumes the value, so it is never parsed as an option: "-o -x" sets the
      // output to "-x".
      const std::string& value = arguments[++i];
      if (kind == Kind::kDefine) {
        if (!AddDefine(value, options, error)) return false;
      } else {
        // A repeated value option overwrites the earlier value.
        options.*(rule->second.value) = value;
      }
    }
    // The flags are OR-ed in, so repeating one changes nothing; for a value option all four stay
    // as they were.
    options.strict = options.strict || kind == Kind::kStrict;
    options.json = options.json || kind == Kind::kJson;
    options.help = options.help || kind == Kind::kHelp;
    options.version = options.version || kind == Kind::kVersion;
  }
  // Errors found while parsing still fail even with --help, because they return before this line.
  return options.help || options.version || CheckRequired(options, error);
}
