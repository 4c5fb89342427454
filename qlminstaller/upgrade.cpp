/*
 * Finds the installed product by global_product_id and writes its version and folder into script
 * globals. It then decides whether the run may go on: a product version older than the installed
 * one is refused unless global_allow_downgrade is set. Otherwise the installed folder replaces
 * global_install_path.
 */
#include "upgrade.h"

#include <windows.h>

#include <string>

#include "debugoutput.h"
#include "hosttexts.h"
#include "messagebox.h"
#include "productidentity.h"
#include "qlmscriptengine.h"

UpgradeVerdict CheckInstalledProduct(bool folderNamed, bool showBox) {
  QLMScriptEngine& engine = QLMScriptEngine::Instance();
  InstalledProduct installed;
  const bool found = FindInstalledProduct(engine.GetGlobalString("global_product_id"), installed);
  // Written before the found test, so the scripts see these globals on both outcomes.
  engine.SetGlobalString("global_installed_version", installed.version);
  engine.SetGlobalString("global_installed_path", installed.location);
  if (!found) return UpgradeVerdict::kGoOn;

  const std::wstring version = engine.GetGlobalString("global_product_version");
  DebugLine(L"installed: %s %s in %s\r\n", installed.root.c_str(), installed.version.c_str(),
            installed.location.c_str());
  // Without both versions there is nothing to compare: no downgrade to refuse.
  if (!installed.version.empty() && !version.empty() &&
      CompareVersions(version, installed.version) < 0 &&
      !engine.GetGlobalBoolean("global_allow_downgrade")) {
    const std::wstring text =
        HostText("upgrade.downgrade", {{L"product", engine.GetGlobalString("global_product_name")},
                                       {L"version", installed.version}});
    DebugLine(L"%s\r\n", text.c_str());
    // Without the box (silent road) the refusal still happens and its text still reaches the debug
    // line.
    if (showBox) {
      ShowMessageBox(nullptr, text, HostText("upgrade.downgrade.caption"),
                     MB_OK | MB_ICONINFORMATION);
    }
    return UpgradeVerdict::kDowngradeRefused;
  }
  // A folder named on the command line wins; an empty recorded location leaves the scripts' folder
  // as it is.
  if (!folderNamed && !installed.location.empty()) {
    engine.SetGlobalString("global_install_path", installed.location);
  }
  return UpgradeVerdict::kGoOn;
}
