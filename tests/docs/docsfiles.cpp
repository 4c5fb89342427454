/*
 * Reads project documents below the folder named by QLM_SOURCE_DIR and gathers first capture
 * groups, matching the pattern against each line alone so that ^ anchors at every line start.
 */
#include "docsfiles.h"

#include <cstdlib>
#include <regex>
#include <sstream>

#include "stringconv.h"
#include "testsupport.h"

std::string SourceFile(const std::string& relativePath) {
  const char* root = std::getenv("QLM_SOURCE_DIR");
  // Unset, it gives empty text.
  if (root == nullptr) return std::string();
  return ReadFileBytes(Utf8ToWide((std::string(root) + "/" + relativePath).c_str()));
}

std::set<std::string> Captures(const std::string& text, const std::string& pattern) {
  std::set<std::string> found;
  const std::regex expression(pattern);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    for (std::sregex_iterator it(line.begin(), line.end(), expression), end; it != end; ++it) {
      found.insert((*it)[1].str());
    }
  }
  return found;
}
