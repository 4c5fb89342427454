#include "languageswitch.h"

#include <cwctype>
#include <string_view>
#include <vector>

namespace {

constexpr std::wstring_view kSwitch = L"/lang=";

// Arguments split at blanks outside quotation marks, the quotation marks removed.
std::vector<std::wstring> Arguments(const wchar_t* commandLine) {
  std::vector<std::wstring> arguments;
  std::wstring current;
  bool inArgument = false;
  bool quoted = false;
  for (const wchar_t* p = commandLine; p != nullptr && *p != 0; ++p) {
    if (*p == L'"') {
      quoted = !quoted;
      inArgument = true;
    } else if (!quoted && (*p == L' ' || *p == L'\t')) {
      if (inArgument) arguments.push_back(current);
      current.clear();
      inArgument = false;
    } else {
      current += *p;
      inArgument = true;
    }
  }
  if (inArgument) arguments.push_back(current);
  return arguments;
}

}  // namespace

bool IsLanguageSwitch(const std::wstring& argument) {
  if (argument.size() < kSwitch.size()) return false;
  for (size_t i = 0; i < kSwitch.size(); ++i) {
    if (std::towlower(argument[i]) != kSwitch[i]) return false;
  }
  return true;
}

std::wstring LanguageSwitch(const wchar_t* commandLine) {
  const std::vector<std::wstring> arguments = Arguments(commandLine);
  std::wstring tag;
  for (size_t i = 1; i < arguments.size(); ++i) {
    if (IsLanguageSwitch(arguments[i])) tag = arguments[i].substr(kSwitch.size());
  }
  return tag;
}
