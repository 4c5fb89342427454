// The payload archive made from a folder: 7z with LZMA2 in independent blocks, executables
// (x86 and x64 programs and libraries) in a folder of their own behind the x86 branch
// converter, the other files in a second folder. Items come in name order, with the files'
// times and attributes, so that equal folders give equal archives.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PayloadSummary {
  uint64_t files = 0;     // items that are files
  uint64_t packed = 0;    // bytes of the archive
  uint64_t unpacked = 0;  // bytes of the files
};

// False with one line naming the file when a name cannot be installed as it stands. Links in
// the folder that it leaves out (hostfs.h) add a warning each.
bool BuildFolderPayload(const std::string& folder, std::string& archive, PayloadSummary& summary,
                        std::vector<std::string>& warnings, std::string& error);
