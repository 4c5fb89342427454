// The skin as the installer carries it: a ZIP archive, and the option globals it names.
#pragma once
#include <set>
#include <string>
#include <vector>

// A skin folder zipped with fixed times in name order, or a .zip file as it is. Links in the
// folder that it leaves out (hostfs.h) add a warning each.
bool BuildSkinArchive(const std::string& path, std::string& archive,
                      std::vector<std::string>& warnings, std::string& error);

// The globals that the installer window writes for the skin's controls: the user data of
// every control in the skin's markup (option check boxes, the folder field). Encrypted
// entries are not read.
std::set<std::string> SkinGlobals(std::string archive);
