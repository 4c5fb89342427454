// The table files of resource/lang, built into the program (hosttables.cmake writes the list).
#pragma once
#include <cstddef>

struct HostTableSource {
  const wchar_t* tag;  // the file's name without ".txt"
  const unsigned char* bytes;
  size_t size;
};

extern const HostTableSource kHostTableSources[];
extern const size_t kHostTableSourceCount;
