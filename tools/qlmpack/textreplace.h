// Text helpers for the sign command line.
#pragma once
#include <string>
#include <string_view>

// Replaces every occurrence of `what` (searching on after each replacement).
void ReplaceAllText(std::string& text, std::string_view what, std::string_view with);
// A word for /bin/sh: single quotes, each quote inside written as '\''.
std::string ShellQuoted(const std::string& text);
