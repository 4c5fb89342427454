/*
 * Text helpers shared by the writers of Lua, JSON, YAML and /bin/sh text: replacing every
 * occurrence, double quoting with escapes, and single quoting for the shell.
 */
#include "texttools.h"

#include <cstdio>

void ReplaceAllText(std::string& text, std::string_view what, std::string_view with) {
  if (what.empty()) return;
  for (size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
}

std::string DoubleQuoted(const std::string& text, const char* controlFormat) {
  std::string quoted = "\"";
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (code < 0x20 || code == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof(escape), controlFormat, code);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = text;
  // A quote inside closes the quoting, adds an escaped quote and reopens, so it's becomes
  // 'it'\''s'.
  ReplaceAllText(quoted, "'", "'\\''");
  return "'" + quoted + "'";
}
