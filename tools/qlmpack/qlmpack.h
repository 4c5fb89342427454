// qlmpack: builds a single-file installer from the installer program, the configuration,
// install and uninstall scripts, the skin, the payload, the icon and the uninstaller program.
#pragma once
#include <string>
#include <vector>

// Runs qlmpack with its arguments (UTF-8, without the program name) and returns the exit
// code: 0 built, 1 input or build error, 2 usage error. Errors and warnings go to standard
// error, one line each; the --json summary and --help go to standard output.
int RunQlmpack(const std::vector<std::string>& arguments);
