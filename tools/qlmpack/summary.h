// The machine-readable summary of a build (--json).
#pragma once
#include <string>
#include <vector>

#include "payloadfolder.h"
#include "resourceid.h"

// {"output": ..., "resources": [{"type", "name", "size"}...], "payload": {"files", "packed",
// "unpacked"} or null, "warnings": [...]}, one member per line.
std::string JsonSummary(const std::string& output, const std::vector<PackResource>& resources,
                        const PayloadSummary* payload, const std::vector<std::string>& warnings);
