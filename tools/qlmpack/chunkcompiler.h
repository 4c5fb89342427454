// Lua sources compiled into the installer's 32-bit chunks, with the globals they use, their
// calls and the fields they give tables (for the build-time checks).
#pragma once
#include <set>
#include <string>
#include <vector>

#include "callsites.h"
#include "defines.h"
#include "globaluses.h"

struct CompiledScript {
  std::string chunk;
  std::vector<GlobalUse> uses;
  std::vector<ScriptCall> calls;
  std::set<std::string> fields;
};

// Compiles the Lua source at `path` as luac does (a UTF-8 byte order mark and a first line
// that begins with "#" are skipped, keeping the line numbers) under the chunk name
// "@<file name>", so that the chunk does not depend on where the source lies. `defines` are
// assigned on the first line before the source's own code. A syntax error gives
// "<path>:<line>: <message>"; a precompiled chunk is refused.
bool CompileScript(const std::string& path, const std::vector<Define>& defines,
                   CompiledScript& script, std::string& error);

// Loads the source at `path` as CompileScript compiles it (the defines first, the same chunk
// name) and leaves the loaded function on top of L's stack. A syntax error gives
// "<path>:<line>: <message>".
bool LoadScript(lua_State* L, const std::string& path, const std::vector<Define>& defines,
                std::string& error);
