// The script interface as the engine registers it, against the reference (docs/scripting.md)
// and the language-server annotations (docs/editor/qlminstaller.lua): every installation
// function, module function and value-type method must be in both, and both may name no
// function or method that the engine lacks.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "docsfiles.h"
#include "qlmscriptengine.h"
#include "scriptnames.h"

namespace {

// Each name is both a global table, whose keys become "Type.name" members, and a registry
// metatable named Type plus "MetaTable", whose non-metamethod keys become "Type:name" members.
const char* const kValueTypes[] = {"AString", "WString", "RawBuffer", "DllManager"};

// The globals of a fresh Lua 5.2 state with the standard libraries (and the compatibility
// names of the 5.1 era that the interpreter may be built with).
const std::set<std::string> kLuaGlobals = {
    "_G", "_VERSION", "assert", "collectgarbage", "dofile", "error", "getmetatable", "ipairs",
    "load", "loadfile", "next", "pairs", "pcall", "print", "rawequal", "rawget", "rawlen",
    "rawset", "require", "select", "setmetatable", "tonumber", "tostring", "type", "xpcall",
    "package", "coroutine", "table", "io", "os", "string", "bit32", "math", "debug", "unpack",
    "loadstring", "module"};

// Collects the string keys of the table at `index`, leaving the stack as it found it; with
// `methods` set, keys that begin with "__", such as metamethods, are left out.
std::set<std::string> TableKeys(lua_State* L, int index, bool methods) {
  std::set<std::string> keys;
  // Made absolute because the pushes below would shift a relative index such as -1 off the table.
  index = lua_absindex(L, index);
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    // Pops the value so the key stays on top for the next lua_next call.
    lua_pop(L, 1);
    // Only string keys are read, so lua_tostring never converts a key in place, which would upset
    // the traversal.
    if (lua_type(L, -1) == LUA_TSTRING) {
      std::string key = lua_tostring(L, -1);
      if (!methods || key.compare(0, 2, "__") != 0) keys.insert(key);
    }
  }
  return keys;
}

// Names in the same shapes that the document patterns capture, so the sets compare directly.
struct Interface {
  std::set<std::string> functions;  // Lua_*
  std::set<std::string> members;    // Type.function and Type:method
  std::set<std::string> globals;    // every global that Lua itself does not define
};

// Reads the engine singleton's state: every global not in kLuaGlobals, the Lua_ subset of them,
// and for each value type its static functions and its methods.
Interface EngineInterface() {
  lua_State* L = QLMScriptEngine::Instance().State();
  Interface found;
  lua_pushglobaltable(L);
  for (const std::string& name : TableKeys(L, -1, false)) {
    if (kLuaGlobals.count(name) == 0) found.globals.insert(name);
    if (name.compare(0, 4, "Lua_") == 0) found.functions.insert(name);
  }
  lua_pop(L, 1);
  for (const char* type : kValueTypes) {
    lua_getglobal(L, type);
    for (const std::string& name : TableKeys(L, -1, false)) found.members.insert(type + ("." + name));
    lua_pop(L, 1);
    // Methods come from the metatable registered under the type name plus "MetaTable", e.g.
    // "RawBufferMetaTable".
    luaL_getmetatable(L, (std::string(type) + "MetaTable").c_str());
    for (const std::string& name : TableKeys(L, -1, true)) found.members.insert(type + (":" + name));
    lua_pop(L, 1);
  }
  return found;
}

// Names of `a` absent from `b`, kept in sorted order.
std::set<std::string> Without(const std::set<std::string>& a, const std::set<std::string>& b) {
  std::set<std::string> rest;
  for (const std::string& item : a) {
    if (b.count(item) == 0) rest.insert(item);
  }
  return rest;
}

// Comma-separated names, or "(none)" when the set is empty.
std::string Join(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text.empty() ? "(none)" : text;
}

// Both directions: names the engine has that `document` lacks, and names it invents.
void ExpectSame(const std::set<std::string>& engine, const std::set<std::string>& document,
                const char* documentName, const char* what) {
  EXPECT_TRUE(Without(engine, document).empty())
      << what << " that the engine registers but " << documentName
      << " does not describe: " << Join(Without(engine, document));
  EXPECT_TRUE(Without(document, engine).empty())
      << what << " that " << documentName
      << " describes but the engine does not register: " << Join(Without(document, engine));
}

// Functions are the globals starting with Lua_, so forty functions and forty-five globals mean
// five further globals; the last check shows the metatable walk yields "Type:method" names.
TEST(DocsReference, TheEngineRegistersFortyFunctionsAndTheValueTypes) {
  Interface engine = EngineInterface();
  EXPECT_EQ(engine.functions.size(), 40u) << Join(engine.functions);
  EXPECT_EQ(engine.globals.size(), 45u) << Join(engine.globals);
  EXPECT_EQ(engine.members.count("RawBuffer:OffsetGetAsUInt32"), 1u);
}

TEST(DocsReference, ScriptingReferenceDescribesExactlyTheRegisteredInterface) {
  const std::string reference = SourceFile("docs/scripting.md");
  ASSERT_FALSE(reference.empty()) << "docs/scripting.md not readable (QLM_SOURCE_DIR)";
  Interface engine = EngineInterface();
  // Only level-three headings at a line start whose text is a backticked Lua_ name count.
  ExpectSame(engine.functions, Captures(reference, "^### `(Lua_\\w+)`"), "docs/scripting.md",
             "installation functions");
  ExpectSame(engine.members,
             Captures(reference, "`((?:AString|WString|RawBuffer|DllManager)[.:]\\w+)"),
             "docs/scripting.md", "value-type functions and methods");
  for (const std::string& global : engine.globals) {
    // A backtick directly followed by the name anywhere in the text is enough.
    EXPECT_NE(reference.find("`" + global), std::string::npos)
        << "docs/scripting.md does not name the global " << global;
  }
}

TEST(DocsReference, AnnotationFileDeclaresExactlyTheRegisteredInterface) {
  const std::string annotations = SourceFile("docs/editor/qlminstaller.lua");
  ASSERT_FALSE(annotations.empty()) << "docs/editor/qlminstaller.lua not readable";
  // The language server reads it as Lua: it must compile.
  lua_State* L = QLMScriptEngine::Instance().State();
  // luaL_loadbuffer only compiles; the annotations never run, so they add nothing to the engine's
  // globals, and the pop removes the compiled chunk.
  ASSERT_EQ(luaL_loadbuffer(L, annotations.data(), annotations.size(), "qlminstaller.lua"), LUA_OK)
      << lua_tostring(L, -1);
  lua_pop(L, 1);
  Interface engine = EngineInterface();
  ExpectSame(engine.functions, Captures(annotations, "^function (Lua_\\w+)\\("),
             "qlminstaller.lua", "installation functions");
  std::set<std::string> members =
      Captures(annotations, "^function ((?:AString|WString|RawBuffer|DllManager)\\.\\w+)\\(");
  // Annotations declare methods on classes named Type plus "Object": "function
  // RawBufferObject:OffsetGetAsUInt32(" becomes "RawBuffer" + ":OffsetGetAsUInt32".
  for (const std::string& method : Captures(annotations, "^function (\\w+Object:\\w+)\\(")) {
    members.insert(method.substr(0, method.find("Object:")) + method.substr(method.find(':')));
  }
  ExpectSame(engine.members, members, "qlminstaller.lua", "value-type functions and methods");
  // Globals count as declared by a top-level assignment or function; only engine globals missing
  // here fail, so the file may declare more.
  std::set<std::string> declared = Captures(annotations, "^(\\w+) = ");
  for (const std::string& name : Captures(annotations, "^function (\\w+)\\(")) declared.insert(name);
  EXPECT_TRUE(Without(engine.globals, declared).empty())
      << "globals that qlminstaller.lua does not declare: " << Join(Without(engine.globals, declared));
}

// qlmpack's method check (tools/qlmpack/scriptnames.cpp) knows every method of the value types,
// so that a correct call never warns.
TEST(DocsReference, QlmpackKnowsEveryMethodOfTheValueTypes) {
  // Only colon members are methods; IsValueMethod gets the part after the colon, e.g.
  // "OffsetGetAsUInt32".
  for (const std::string& member : EngineInterface().members) {
    const size_t colon = member.find(':');
    if (colon != std::string::npos) EXPECT_TRUE(IsValueMethod(member.substr(colon + 1))) << member;
  }
}

}  // namespace

namespace {

// The script library as `require "qlmsetup"` gives it: "setup.<function>" for the module's
// functions and "record:<method>" for the methods of records.
std::set<std::string> LibraryInterface() {
  // Loads the module through require in protected mode; on failure the error is reported, and the
  // empty set makes the later comparisons list every documented name.
  lua_State* L = QLMScriptEngine::Instance().State();
  std::set<std::string> names;
  lua_getglobal(L, "require");
  lua_pushstring(L, "qlmsetup");
  if (lua_pcall(L, 1, 1, 0) != LUA_OK) {
    ADD_FAILURE() << lua_tostring(L, -1);
    lua_pop(L, 1);
    return names;
  }
  // Only function-valued fields count; TableKeys leaves the module table on top, so -1 still
  // refers to it.
  for (const std::string& name : TableKeys(L, -1, false)) {
    lua_getfield(L, -1, name.c_str());
    if (lua_isfunction(L, -1)) names.insert("setup." + name);
    lua_pop(L, 1);
  }
  // Record's own keys, not its metatable's, are the record methods, again without metamethods.
  lua_getfield(L, -1, "Record");
  for (const std::string& name : TableKeys(L, -1, true)) names.insert("record:" + name);
  // Removes Record and the module table, leaving the shared stack balanced.
  lua_pop(L, 2);
  return names;
}

TEST(DocsReference, LibraryReferenceAndAnnotationsDescribeExactlyTheLibrary) {
  const std::set<std::string> library = LibraryInterface();
  // Guards against an empty or wrongly read Record table before the comparisons.
  EXPECT_EQ(library.count("record:Extract"), 1u);
  const std::string reference = SourceFile("docs/scripting.md");
  ASSERT_FALSE(reference.empty());
  ExpectSame(library, Captures(reference, "^### `((?:setup\\.|record:)\\w+)`"),
             "docs/scripting.md", "library functions and record methods");

  const std::string annotations = SourceFile("docs/editor/qlmsetup.lua");
  ASSERT_FALSE(annotations.empty()) << "docs/editor/qlmsetup.lua not readable";
  lua_State* L = QLMScriptEngine::Instance().State();
  ASSERT_EQ(luaL_loadbuffer(L, annotations.data(), annotations.size(), "qlmsetup.lua"), LUA_OK)
      << lua_tostring(L, -1);
  lua_pop(L, 1);
  // "function Record:Name(" is renamed to "record:Name" to match the reference's headings.
  std::set<std::string> declared = Captures(annotations, "^function (setup\\.\\w+)\\(");
  for (const std::string& method : Captures(annotations, "^function Record:(\\w+)\\(")) {
    declared.insert("record:" + method);
  }
  ExpectSame(library, declared, "qlmsetup.lua", "library functions and record methods");
}

}  // namespace
