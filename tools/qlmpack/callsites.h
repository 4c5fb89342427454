// The calls of a compiled script that the build-time checks look at, found in its
// instructions: calls of a global function (Lua_ExtractResource(...)) and method calls
// (record:Extract(...)), with the arguments that are literals, and the field names that a
// script gives tables (its objects' methods).
#pragma once
#include <set>
#include <string>
#include <vector>

struct Proto;

struct CallArgument {
  enum class Kind { kOther, kString, kBoolean, kNil };
  Kind kind = Kind::kOther;
  std::string text;      // kString
  bool boolean = false;  // kBoolean
};

struct ScriptCall {
  std::string name;  // the global function's or the method's name
  bool method = false;
  int line = 0;
  // The explicit arguments (a method's object not counted); kOther for anything computed.
  std::vector<CallArgument> arguments;
  // The call passes more values after these (a last argument that is a call or "...").
  bool open = false;
};

// The calls in `main` and every function inside it. A call whose arguments are not computed
// in one straight run of instructions (a conditional expression among them) has every
// argument kOther; a method call is always found, for the method's name.
void CollectCalls(const Proto* main, std::vector<ScriptCall>& calls);

// Every constant name that the code assigns as a field: t.name = v, function t:name() end,
// { name = v }.
void CollectFieldNames(const Proto* main, std::set<std::string>& names);
