/*
 * Builds and drives the single interpreter state the process uses. Instance creates the engine on
 * its first call and registers CloseAtExit, so the state is closed when the process exits. The
 * constructor opens the standard libraries, with os.exit wrapped to roll back the installation,
 * then the script types, global tables and installation functions. DoResLua, DoLua and DoBuffer
 * each load one chunk and run it through CallProtected, which places ScriptErrorHandler beneath
 * the function as its message handler. The Get and Set members move single globals between the
 * state and C++ values, converting strings between UTF-8 and wide text.
 */
#include "qlmscriptengine.h"

#include <windows.h>

#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "builtinmodules.h"
#include "debugoutput.h"
#include "luaapi.h"
#include "runend.h"
#include "scripterror.h"
#include "stringconv.h"

namespace {

constexpr wchar_t kSourceFile[] = L"qlmscriptengine";

// The library-require procedure: call the opener, store the result in package.loaded and as
// a global of the same name, pop it.
void RequireLibrary(lua_State* L, const char* name, lua_CFunction opener) {
  luaL_requiref(L, name, opener, 1);
  lua_pop(L, 1);
}

void OpenStandardLibraries(lua_State* L) {
  RequireLibrary(L, "_G", luaopen_base);
  RequireLibrary(L, LUA_LOADLIBNAME, luaopen_package);
  RequireLibrary(L, LUA_COLIBNAME, luaopen_coroutine);
  RequireLibrary(L, LUA_TABLIBNAME, luaopen_table);
  RequireLibrary(L, LUA_IOLIBNAME, luaopen_io);
  RequireLibrary(L, LUA_OSLIBNAME, luaopen_os);
  RequireLibrary(L, LUA_STRLIBNAME, luaopen_string);
  RequireLibrary(L, LUA_BITLIBNAME, luaopen_bit32);
  RequireLibrary(L, LUA_MATHLIBNAME, luaopen_math);
  RequireLibrary(L, LUA_DBLIBNAME, luaopen_debug);
  // GuardScriptExit reads exit from the global os table, so it must run after the os library has
  // been opened.
  GuardScriptExit(L);
  OpenBuiltInModules(L);
}

void OpenScriptApi(lua_State* L) {
  // Each of the three tables ends with a null name or null function, and that entry stops its
  // loop.
  for (const LuaModule* module = kScriptTypeModules; module->name; ++module) {
    RequireLibrary(L, module->name, module->opener);
  }
  for (const lua_CFunction* creator = kGlobalTableCreators; *creator; ++creator) {
    (*creator)(L);
  }
  for (const LuaApiFunction* entry = kInstallationFunctions; entry->name; ++entry) {
    lua_register(L, entry->name, entry->function);
  }
}

// Reports a load failure: the interpreter's message, then the fixed line.
bool ReportLoadFailure(lua_State* L) {
  // The failed load leaves its message on top of the stack; it is converted before the pop because
  // the pointer from lua_tostring is valid only while the string stays on the stack.
  std::wstring message = Utf8ToWide(lua_tostring(L, -1));
  DebugLine(L"%s\r\n", message.c_str());
  DebugLine(L"luaL_loadbuffer failed!\r\n");
  lua_pop(L, 1);
  // Always false, so DoBuffer and DoLua can return this call's result directly.
  return false;
}

}  // namespace

QLMScriptEngine& QLMScriptEngine::Instance() {
  static std::once_flag once;
  static QLMScriptEngine* instance = nullptr;
  // call_once builds the engine once even when first calls race; if the constructor throws, the
  // flag stays unset, no atexit handler is registered, and a later call tries again.
  std::call_once(once, [] {
    instance = new QLMScriptEngine();
    std::atexit(&QLMScriptEngine::CloseAtExit);
  });
  return *instance;
}

QLMScriptEngine::QLMScriptEngine() {
  state_ = luaL_newstate();
  // A null state means the interpreter could not allocate it; the exception leaves Instance
  // through call_once to its caller.
  if (state_ == nullptr) throw std::runtime_error("E_FAIL: the script state cannot be created");
  OpenStandardLibraries(state_);
  OpenScriptApi(state_);
}

QLMScriptEngine::~QLMScriptEngine() {
  if (state_) lua_close(state_);
  state_ = nullptr;
}

// Runs at process exit; nulling state_ keeps a later destructor call from closing the same state a
// second time.
void QLMScriptEngine::CloseAtExit() {
  QLMScriptEngine& engine = Instance();
  if (engine.state_) lua_close(engine.state_);
  engine.state_ = nullptr;
}

bool QLMScriptEngine::DoResLua(const wchar_t* type, const wchar_t* name) {
  HMODULE self = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(self, name, type);
  // FindResourceW returns null for an absent resource, so a missing resource and a LoadResource
  // failure give the same report.
  HGLOBAL loaded = found ? LoadResource(self, found) : nullptr;
  if (loaded == nullptr) {
    DebugLine(L"LoadResource failed. Type : %s ID : %s\r\n", type, name);
    DebugFailureReport(kSourceFile, __LINE__);
    return false;
  }
  const void* data = LockResource(loaded);
  if (data == nullptr) {
    DebugJoinedFailureReport(L"LockResource failed.", kSourceFile, __LINE__);
    FreeResource(loaded);
    return false;
  }
  // SizeofResource returns 0 both on failure and for an empty resource; both are refused.
  DWORD size = SizeofResource(self, found);
  if (size == 0) {
    DebugLine(L"ResSize == 0\r\n");
    FreeResource(loaded);
    return false;
  }
  // The resource name becomes the chunk name, which the interpreter shows in error messages and
  // call stacks.
  std::string chunkName = WideToAnsi(name);
  bool result = DoBuffer(static_cast<const char*>(data), size, chunkName.c_str());
  FreeResource(loaded);
  return result;
}

bool QLMScriptEngine::DoBuffer(const char* data, size_t size, const char* chunkName) {
  // luaL_loadbuffer accepts either source text or a precompiled chunk.
  if (luaL_loadbuffer(state_, data, size, chunkName) != LUA_OK) return ReportLoadFailure(state_);
  // A run-time error ends the process inside the handler, so a status reaching here comes from
  // errors raised without it; the error object is then on top and is popped.
  if (CallProtected(0, 0) != LUA_OK) {
    lua_pop(state_, 1);
    return false;
  }
  return true;
}

bool QLMScriptEngine::DoLua(const wchar_t* path) {
  // luaL_loadfile takes a narrow path, so the wide path is converted to the system code page
  // first.
  std::string ansiPath = WideToSystemAnsi(path);
  if (luaL_loadfile(state_, ansiPath.c_str()) != LUA_OK) return ReportLoadFailure(state_);
  if (CallProtected(0, 0) != LUA_OK) {
    lua_pop(state_, 1);
    return false;
  }
  return true;
}

int QLMScriptEngine::CallProtected(int argumentCount, int resultCount) {
  // base is the index of the function to call. For example, with 3 values on the stack and 2
  // arguments, base = 1: the handler is inserted at 1, the function moves to 2, and the arguments
  // move to 3 and 4.
  int base = lua_gettop(state_) - argumentCount;
  lua_pushcfunction(state_, ScriptErrorHandler);
  lua_insert(state_, base);
  int status = lua_pcall(state_, argumentCount, resultCount, base);
  // Whatever the status, the handler is still at base below the results or error object, so
  // removing it leaves the stack as a plain lua_pcall would.
  lua_remove(state_, base);
  return status;
}

void QLMScriptEngine::CallHook(const char* name) {
  lua_getglobal(state_, name);
  if (!lua_isfunction(state_, -1)) {
    lua_pop(state_, 1);
    return;
  }
  // The message handler ends the process after a run-time error. An error that the interpreter
  // raises without calling it (out of memory, an error in a __gc metamethod) ends the run the
  // same way, instead of letting the installation go on as if the hook had succeeded.
  if (CallProtected(0, 0) != LUA_OK) ScriptErrorHandler(state_);
}

std::wstring QLMScriptEngine::GetGlobalString(const char* name) {
  lua_getglobal(state_, name);
  // lua_tostring turns a number into text; nil, tables and other non-string types give a null
  // pointer.
  std::wstring value = Utf8ToWide(lua_tostring(state_, -1));
  lua_pop(state_, 1);
  return value;
}

int QLMScriptEngine::GetGlobalInteger(const char* name) {
  lua_getglobal(state_, name);
  // lua_tointeger gives 0 for nil or anything not convertible to an integer; the result is then
  // narrowed to int.
  int value = lua_tointeger(state_, -1);
  lua_pop(state_, 1);
  return value;
}

bool QLMScriptEngine::GetGlobalBoolean(const char* name) {
  lua_getglobal(state_, name);
  // Lua truthiness applies: only nil and false read as false, so the number 0 or an empty string
  // reads as true.
  bool value = lua_toboolean(state_, -1) != 0;
  lua_pop(state_, 1);
  return value;
}

void QLMScriptEngine::SetGlobalString(const char* name, const std::wstring& text) {
  std::string utf8 = WideToUtf8(text);
  // Passing the explicit size keeps any embedded null characters in the Lua string.
  lua_pushlstring(state_, utf8.data(), utf8.size());
  lua_setglobal(state_, name);
}

void QLMScriptEngine::SetGlobalBoolean(const char* name, bool value) {
  lua_pushboolean(state_, value ? 1 : 0);
  lua_setglobal(state_, name);
}

void QLMScriptEngine::SetGlobalNumber(const char* name, double value) {
  lua_pushnumber(state_, value);
  lua_setglobal(state_, name);
}
