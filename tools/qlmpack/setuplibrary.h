// What qlmpack knows of the script library that every installer carries (qlmsetup,
// resource/lua/qlmsetup.lua, built into qlmpack as it is into the installer).
#pragma once
#include <set>
#include <string>

// The field names that the library gives its tables: its functions and the methods of its
// records.
const std::set<std::string>& SetupLibraryFieldNames();
