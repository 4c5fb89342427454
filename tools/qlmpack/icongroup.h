// An .ico file as the resources of a program's icon.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "resourceid.h"

// The file's images as icon resources (numbers 1 to n) and the icon group `groupId` that
// lists them.
bool BuildIconGroup(const std::string& path, uint16_t groupId, std::vector<PackResource>& out,
                    std::string& error);
