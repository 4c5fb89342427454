// A ready 7z archive as the payload, checked the way the installer reads it.
#pragma once
#include <string>

#include "payloadfolder.h"

// Reads the archive at `path` and its item list; false with one line when it is not a 7z
// archive, its header is damaged, or an item has a name the installer would refuse.
bool ReadReadyPayload(const std::string& path, std::string& archive, PayloadSummary& summary,
                      std::string& error);
