// qlmpack's command line.
#pragma once
#include <string>
#include <vector>

#include "defines.h"

struct Options {
  std::string stub, config, install, uninstall, skin, payload, payloadDir, icon, uninstaller;
  std::string executionLevel, sign, output;
  // The package manager's manifest (wingetmanifest.h): its folder, the package identifier,
  // the installer's download address, licence and short description.
  std::string winget, wingetId, installerUrl, license, shortDescription;
  std::vector<Define> defines;
  bool strict = false;
  bool json = false;
  bool help = false;
  bool version = false;
};

// False with a one-line message for a usage error: an unknown option, a missing value or
// required option, a bad define or execution level, both payload options.
bool ParseOptions(const std::vector<std::string>& arguments, Options& options,
                  std::string& error);

// Every option, one line each, and the exit codes.
extern const char kHelpText[];
