// The values that the configuration script gives globals, learnt at build time: the script
// runs (its defines first, as in the installer) in a state that has Lua's string, table,
// math and bit32 libraries and the base functions that touch nothing outside it. Whatever the
// build machine cannot answer for the installer's (the installation functions, os, io,
// require, the script types) gives a value that is known only when the installer runs, and
// so does everything computed from it.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "defines.h"

// Runs the configuration at `path` and reads the globals `names`, each a string or a number
// (as its text, the way the installer reads it). False with a one-line message when the
// script fails at build time or a global is not set, is of another type or is known only when
// the installer runs.
bool ReadConfigurationValues(const std::string& path, const std::vector<Define>& defines,
                             const std::vector<std::string>& names,
                             std::map<std::string, std::string>& values, std::string& error);
