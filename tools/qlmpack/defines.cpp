/*
 * Turns NAME=VALUE arguments into one line of Lua assignments: ParseDefine checks the name, and
 * DefinePrologue picks a number, boolean or string literal for each value.
 */
#include "defines.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "luainternals.h"
#include "texttools.h"

namespace {

bool IsLuaName(const std::string& name) {
  static const std::set<std::string> reserved = {
      "and", "break", "do", "else", "elseif", "end", "false", "for", "function", "goto", "if",
      "in", "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while"};
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name) {
    if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
      return false;
    }
  }
  return reserved.count(name) == 0;
}

// A numeral that Lua reads back as exactly `number`.
std::string NumberLiteral(double number) {
  // Infinity has no numeral, but 1e999 overflows to it when read; 17 significant digits give back
  // any finite double.
  if (std::isinf(number)) return number > 0 ? "1e999" : "-1e999";
  char text[32];
  std::snprintf(text, sizeof(text), "%.17g", number);
  return text;
}

}  // namespace

bool ParseDefine(const std::string& text, Define& define, std::string& error) {
  // Only the first '=' splits, so "V=a=b" gives the value "a=b". "V=" gives an empty string, and
  // "=x" gives an empty name, which is refused.
  const size_t equals = text.find('=');
  define.name = text.substr(0, equals);
  define.value = equals == std::string::npos ? std::string() : text.substr(equals + 1);
  if (equals == std::string::npos || !IsLuaName(define.name)) {
    error = "a define is NAME=VALUE with a Lua name: " + text;
    return false;
  }
  return true;
}

std::string DefinePrologue(lua_State* L, const std::vector<Define>& defines) {
  std::string prologue;
  for (const Define& define : defines) {
    std::string literal;
    lua_pushlstring(L, define.value.data(), define.value.size());
    int isNumber = 0;
    // Lua's own conversion decides, so "0x10" becomes the numeral 16.
    const lua_Number number = lua_tonumberx(L, -1, &isNumber);
    lua_pop(L, 1);
    if (isNumber) {
      literal = NumberLiteral(number);
    } else if (define.value == "true" || define.value == "false") {
      literal = define.value;
    } else {
      literal = DoubleQuoted(define.value, "\\%03u");
    }
    // There is no line break, so the source keeps its line numbers after the prologue.
    prologue += define.name + "=" + literal + ";";
  }
  return prologue;
}
