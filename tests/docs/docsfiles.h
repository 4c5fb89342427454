// Reading the project's documents from a test: the source folder comes from the environment
// variable QLM_SOURCE_DIR that the test's registration sets.
#pragma once
#include <set>
#include <string>

// The bytes of a file below the source folder ("docs/scripting.md"); empty when unreadable.
std::string SourceFile(const std::string& relativePath);

// Every first capture group of `pattern` in `text` (ECMAScript syntax, "multiline" per line).
std::set<std::string> Captures(const std::string& text, const std::string& pattern);
