/*
 * Reads the installer switches of other builders from a raw command line. SplitArguments cuts the
 * line into arguments. ReadConventionalSwitches takes each argument that starts with "/", splits
 * it at its first "=" into a name and a value, and sets the matching field, so a later occurrence
 * overwrites an earlier one.
 */
#include "conventionalswitches.h"

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Folds ASCII letters only; other characters compare as they are.
wchar_t Upper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c; }

bool SameName(const std::wstring& a, const wchar_t* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != 0; ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  // Both strings must end together, so "SILENTX" does not match "SILENT".
  return i == a.size() && b[i] == 0;
}

std::optional<std::wstring> NonEmpty(const std::wstring& value) {
  if (value.empty()) return std::nullopt;
  return value;
}

}  // namespace

std::vector<std::wstring> SplitArguments(const std::wstring& commandLine) {
  std::vector<std::wstring> arguments;
  std::wstring current;
  bool inArgument = false;
  bool quoted = false;
  for (wchar_t c : commandLine) {
    if (c == L'"') {
      quoted = !quoted;
      // A pair of marks with nothing between them still makes an argument: "" yields an empty
      // string.
      inArgument = true;
    } else if (IsBlank(c) && !quoted) {
      if (inArgument) arguments.push_back(current);
      current.clear();
      inArgument = false;
    } else {
      current += c;
      inArgument = true;
    }
  }
  if (inArgument) arguments.push_back(current);
  // The first argument is the program's path.
  if (!arguments.empty()) arguments.erase(arguments.begin());
  return arguments;
}

ConventionalSwitches ReadConventionalSwitches(const std::wstring& commandLine) {
  ConventionalSwitches switches;
  for (const std::wstring& argument : SplitArguments(commandLine)) {
    // Skips a lone "/" and every argument that does not start with "/".
    if (argument.size() < 2 || argument[0] != L'/') continue;
    const size_t equals = argument.find(L'=');
    const std::wstring name =
        argument.substr(1, equals == std::wstring::npos ? equals : equals - 1);
    const std::wstring value =
        equals == std::wstring::npos ? std::wstring() : argument.substr(equals + 1);
    if (SameName(name, L"VERYSILENT")) {
      switches.verySilent = true;
    } else if (SameName(name, L"SILENT")) {
      switches.silent = true;
    } else if (SameName(name, L"SUPPRESSMSGBOXES")) {
      switches.suppressMessageBoxes = true;
    } else if (SameName(name, L"NORESTART")) {
      switches.noRestart = true;
    } else if (SameName(name, L"DIR") && equals != std::wstring::npos) {
      // An empty value, as in /DIR=, resets the folder to none and undoes an earlier /DIR.
      switches.folder = NonEmpty(value);
    } else if (SameName(name, L"LOG") && equals != std::wstring::npos) {
      switches.logFile = NonEmpty(value);
    }
  }
  return switches;
}
