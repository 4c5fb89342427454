// The names a payload may carry: those the installer writes beneath its destination folder on
// every Windows system, unchanged.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// The longest item name, in UTF-16 units, that an installer writes below its folder: the
// installed path stays within the 259 characters that Windows programs accept (MAX_PATH) for
// installation folders of up to 98 characters, such as "C:\Program Files (x86)\" and a
// product folder name of up to 75.
constexpr size_t kMaxInstalledName = 160;

// Why the "/"-separated UTF-8 item name cannot be installed as it stands, or empty when it can:
// empty, "." and ".." steps, drive and stream colons, characters Windows does not allow in
// names, trailing dots and blanks (Windows drops them), device names such as "CON",
// "lpt1.txt" or "COM¹", names longer than kMaxInstalledName, text that is not UTF-8.
std::string UnsafeNameReason(const std::string& name);

// The first pair of names that Windows takes for one file, comparing them without regard to
// case as its file systems do ("README.TXT" and "ReadMe.txt", "Ä.txt" and "ä.txt"), as
// "A" and "a"; empty when there is none. `names` are sorted.
std::string CaseCollision(const std::vector<std::string>& names);
