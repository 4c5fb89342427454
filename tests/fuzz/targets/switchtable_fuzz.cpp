// The command line: the product's switch table and the conventional switches.
#include "conventionalswitches.h"
#include "fuzzinput.h"
#include "switchtable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring commandLine = Utf16Text(data, size);
  SwitchTable table(commandLine.c_str());
  ReadConventionalSwitches(commandLine);
  std::wstring value;
  for (const wchar_t* name : {L"InstallListenWnd", L"debug", L"InstallSlience", L""}) {
    table.GetValue(name, value);
  }
  return 0;
}
