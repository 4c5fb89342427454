/*
 * Runs a configuration script inside a limited Lua state and reads chosen globals as text.
 * ReadConfigurationValues creates the state with Allocate, which charges every block to a Budget.
 * It opens a few libraries and runs kSandbox to install the run-time value, then loads the script
 * and runs it under CountSteps. Finally it reads each name raw from the global table.
 */
#include "configvalues.h"

#include <lualib.h>

#include <cstdlib>
#include <memory>

#include "chunkcompiler.h"
#include "luainternals.h"
#include "scriptnames.h"

namespace {

// A runaway configuration ends the run instead of the build: at most this many instructions,
// counted in steps, and this much memory.
constexpr int kInstructionStep = 1000;
constexpr int kMaxSteps = 10000;
constexpr size_t kMaxMemory = 64 << 20;

// Text that a value known only when the installer runs becomes with tostring, so that text
// made from it shows where it came from.
constexpr char kRunTimeMark[] = "\x01(known when the installer runs)\x01";

struct Budget {
  size_t used = 0;
  int steps = 0;
};

// Follows lua_Alloc: with a null block oldSize is not a size, so nothing is charged back. Growth
// that would pass kMaxMemory returns null, which Lua turns into a memory error, while shrinking is
// always attempted. For example, with 63 MiB used, growing a 1 MiB block to 3 MiB needs 2 MiB more
// and is refused.
void* Allocate(void* data, void* block, size_t oldSize, size_t newSize) {
  auto* budget = static_cast<Budget*>(data);
  const size_t old = block != nullptr ? oldSize : 0;
  if (newSize == 0) {
    std::free(block);
    budget->used -= old;
    return nullptr;
  }
  if (newSize > old && budget->used + (newSize - old) > kMaxMemory) return nullptr;
  void* moved = std::realloc(block, newSize);
  if (moved != nullptr) budget->used = budget->used - old + newSize;
  return moved;
}

// Runs every kInstructionStep instructions, so the limit is about ten million. The count lives in
// the Budget reached through the allocator's user data, and luaL_error raises inside the script's
// pcall.
void CountSteps(lua_State* L, lua_Debug*) {
  void* data = nullptr;
  lua_getallocf(L, &data);
  if (++static_cast<Budget*>(data)->steps > kMaxSteps) {
    luaL_error(L, "runs too long at build time");
  }
}

// Sets up the sandbox: the safe libraries, and for every name of the host a value that stands
// for what only the installer knows.
constexpr char kSandbox[] = R"LUA(
local mark, host = ...
local runtime = {}
local function same() return runtime end
local meta = { __tostring = function() return mark end }
for _, event in ipairs({ "__index", "__call", "__concat", "__add", "__sub", "__mul", "__div",
                         "__mod", "__pow", "__unm", "__len" }) do
  meta[event] = same
end
setmetatable(runtime, meta)
for _, name in ipairs({ "dofile", "loadfile", "load", "loadstring", "require", "print",
                        "collectgarbage", "module" }) do
  _G[name] = nil
end
setmetatable(_G, { __index = function(_, name) if host[name] then return runtime end end })
return runtime
)LUA";

void OpenLibraries(lua_State* L) {
  const luaL_Reg libraries[] = {{"_G", luaopen_base},
                                {"string", luaopen_string},
                                {"table", luaopen_table},
                                {"math", luaopen_math},
                                {"bit32", luaopen_bit32}};
  for (const luaL_Reg& library : libraries) {
    luaL_requiref(L, library.name, library.func, 1);
    lua_pop(L, 1);
  }
}

// Pushes the names that the host gives scripts, as a set.
void PushHostNames(lua_State* L, const std::set<std::string>& names) {
  lua_newtable(L);
  for (const std::string& name : names) {
    lua_pushboolean(L, 1);
    lua_setfield(L, -2, name.c_str());
  }
}

}  // namespace

bool ReadConfigurationValues(const std::string& path, const std::vector<Define>& defines,
                             const std::vector<std::string>& names,
                             std::map<std::string, std::string>& values, std::string& error) {
  // Declared before the state so that it is destroyed after lua_close, which still frees through
  // Allocate.
  Budget budget;
  std::unique_ptr<lua_State, decltype(&lua_close)> state(lua_newstate(Allocate, &budget),
                                                         &lua_close);
  lua_State* L = state.get();
  if (L == nullptr) {
    error = "out of memory";
    return false;
  }
  OpenLibraries(L);
  luaL_loadbufferx(L, kSandbox, sizeof(kSandbox) - 1, "=sandbox", "t");
  lua_pushstring(L, kRunTimeMark);
  PushHostNames(L, ProvidedGlobalNames());
  if (lua_pcall(L, 2, 1, 0) != LUA_OK) {
    error = "cannot prepare the configuration's run";
    return false;
  }
  // The absolute index of the run-time value that the sandbox returned, which later pushes do not
  // move.
  const int runtime = lua_gettop(L);
  if (!LoadScript(L, path, defines, error)) return false;
  // The hook is set only now, so only the configuration's own instructions are counted.
  lua_sethook(L, CountSteps, LUA_MASKCOUNT, kInstructionStep);
  if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
    const char* message = lua_tostring(L, -1);
    error = std::string("the configuration does not run at build time: ") +
            (message ? message : "out of memory");
    return false;
  }
  lua_sethook(L, nullptr, 0, 0);
  lua_pushglobaltable(L);
  for (const std::string& name : names) {
    lua_pushstring(L, name.c_str());
    // A raw read skips the global table's __index, so a host name the script never assigned reads
    // as nil, not as the run-time value.
    lua_rawget(L, -2);
    const int type = lua_type(L, -1);
    const char* text = type == LUA_TSTRING || type == LUA_TNUMBER ? lua_tostring(L, -1) : nullptr;
    // Catches the run-time value itself, or a string that contains the mark, as text built from
    // tostring of that value does.
    if (lua_rawequal(L, -1, runtime) ||
        (text && std::string(text).find(kRunTimeMark) != std::string::npos)) {
      error = path + ": " + name +
              " is known only when the installer runs; the manifest needs "
              "it at build time (a literal or a -D define)";
      return false;
    }
    if (text == nullptr) {
      error = path + ": " + name +
              (type == LUA_TNIL ? " is not set"
                                : std::string(" is a ") + lua_typename(L, type) + ", not text");
      return false;
    }
    values[name] = text;
    lua_pop(L, 1);
  }
  return true;
}
