// The language switch of the command line, "/LANG=<tag>" as Inno Setup writes it: the name in
// any case, the tag or the whole argument in quotation marks or not; the last one counts.
// Read apart from the other switches, whose syntax ("/name value") differs.
#pragma once
#include <string>

// The tag of the switch; "" when the command line has none. The first argument (the program)
// is never taken for it.
std::wstring LanguageSwitch(const wchar_t* commandLine);
// Whether one argument (without quotation marks) is the switch.
bool IsLanguageSwitch(const std::wstring& argument);
