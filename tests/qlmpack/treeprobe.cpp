// qlm_tree_probe <folder>: prints what Windows programs see of every item beneath a folder,
// one line each in name order: "folder <name>", or "file <name> attributes=<hex>
// modified=<FILETIME> size=<bytes>". The payload tests compare a payload folder with what an
// installer extracted from it. It lists through qlmpack's own folder walk (hostfs_windows).
#include <windows.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "hostfs.h"
#include "stringconv.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  std::vector<TreeEntry> entries;
  std::vector<std::string> leftOut;
  std::string error;
  if (!ListTree(WideToUtf8(argv[1]), entries, leftOut, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::sort(entries.begin(), entries.end(),
            [](const TreeEntry& a, const TreeEntry& b) { return a.name < b.name; });
  for (const TreeEntry& entry : entries) {
    if (entry.folder) {
      std::printf("folder %s\n", entry.name.c_str());
    } else {
      std::printf("file %s attributes=%#x modified=%" PRIu64 " size=%" PRIu64 "\n",
                  entry.name.c_str(), entry.attributes, entry.modified, entry.size);
    }
  }
  return 0;
}
