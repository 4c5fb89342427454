/*
 * Finds the language switch among the command line's arguments. Each argument that begins with
 * "/lang=" in any case replaces the tag found so far, so the last such argument wins. A null
 * command line is split as an empty one.
 */
#include "languageswitch.h"

#include <cwctype>
#include <string_view>

#include "conventionalswitches.h"

namespace {
constexpr std::wstring_view kSwitch = L"/lang=";
}  // namespace

bool IsLanguageSwitch(const std::wstring& argument) {
  if (argument.size() < kSwitch.size()) return false;
  for (size_t i = 0; i < kSwitch.size(); ++i) {
    // Only the argument is lowered, because kSwitch is already lower case. For example, "/LANG=de"
    // matches and yields "de".
    if (std::towlower(argument[i]) != kSwitch[i]) return false;
  }
  return true;
}

std::wstring LanguageSwitch(const wchar_t* commandLine) {
  std::wstring tag;
  for (const std::wstring& argument : SplitArguments(commandLine ? commandLine : L"")) {
    if (IsLanguageSwitch(argument)) tag = argument.substr(kSwitch.size());
  }
  return tag;
}
