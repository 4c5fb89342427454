// Program entry: one run is one installation (startup.h). Its exit code tells a deployment
// tool how the installation ended (installexit.h).
#include <windows.h>

#include "safelibrary.h"
#include "startup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  RestrictLibrarySearch();
  return static_cast<int>(RunInstaller(instance));
}
