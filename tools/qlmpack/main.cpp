// The entry of qlmpack.exe (Windows, UTF-16 arguments) and of the Linux build's qlmpack.
#include <string>
#include <vector>

#include "qlmpack.h"

#ifdef _WIN32
#include "safelibrary.h"
#include "stringconv.h"

int wmain(int argc, wchar_t** argv) {
  RestrictLibrarySearch();
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(WideToUtf8(argv[i]));
  return RunQlmpack(arguments);
}
#else
int main(int argc, char** argv) { return RunQlmpack(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
