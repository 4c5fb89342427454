// Text helpers: replacing, and quoting for the languages qlmpack writes (Lua, JSON, /bin/sh).
#pragma once
#include <string>
#include <string_view>

// Replaces every occurrence of `what` (searching on after each replacement).
void ReplaceAllText(std::string& text, std::string_view what, std::string_view with);

// `text` in double quotes on one line: quotes and backslashes escaped with a backslash, control
// characters (and DEL) as `controlFormat` makes them of their code, for example "\\%03u" for a
// Lua literal or "\\u%04x" for a JSON string.
std::string DoubleQuoted(const std::string& text, const char* controlFormat);

// A word for /bin/sh: single quotes, each quote inside written as '\''.
std::string ShellQuoted(const std::string& text);
