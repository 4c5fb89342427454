// Globals set on the command line (--define NAME=VALUE), which the configuration chunk
// finds set before its own code runs.
#pragma once
#include <string>
#include <vector>

struct lua_State;

struct Define {
  std::string name;
  std::string value;
};

// Splits NAME=VALUE; false with a message when NAME is not a Lua name (or is a reserved word).
bool ParseDefine(const std::string& text, Define& define, std::string& error);

// One line of Lua that assigns every define in order: a number when the value reads as one to
// Lua (as tonumber reads it), a boolean for "true" and "false", otherwise the string itself.
// `L` converts the numbers.
std::string DefinePrologue(lua_State* L, const std::vector<Define>& defines);
