/*
 * Replacing every occurrence in a text, and quoting a text as one /bin/sh word, for building the
 * sign command line.
 */
#include "textreplace.h"

void ReplaceAllText(std::string& text, std::string_view what, std::string_view with) {
  if (what.empty()) return;
  // The search resumes after the inserted text, so a replacement that contains `what` is never
  // replaced again.
  for (size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = text;
  ReplaceAllText(quoted, "'", "'\\''");
  return "'" + quoted + "'";
}
