// The names a payload may carry: those the installer writes beneath its destination folder on
// every Windows system, unchanged.
#pragma once
#include <string>
#include <vector>

// Why the "/"-separated UTF-8 item name cannot be installed as it stands, or empty when it can:
// empty, "." and ".." steps, drive and stream colons, characters Windows does not allow in
// names, trailing dots and blanks (Windows drops them), device names such as "CON" or
// "lpt1.txt", text that is not UTF-8.
std::string UnsafeNameReason(const std::string& name);

// The first pair of names that only differ in the case of ASCII letters (one file on Windows),
// as "A" and "a"; empty when there is none. `names` are sorted.
std::string CaseCollision(const std::vector<std::string>& names);
