// The globals a compiled script reads and assigns, found in its instructions: every access
// to a constant name through the _ENV upvalue.
#pragma once
#include <string>
#include <vector>

struct Proto;

struct GlobalUse {
  std::string name;
  int line = 0;
  bool assigned = false;  // an assignment, otherwise a read
};

// The uses in `main` and every function defined inside it, in no particular order.
void CollectGlobalUses(const Proto* main, std::vector<GlobalUse>& uses);
