#include "upgrade.h"

#include <windows.h>

#include <string>

#include "debugoutput.h"
#include "productidentity.h"
#include "qlmscriptengine.h"

namespace {

constexpr wchar_t kDowngradeFormat[] = L"已安装更高版本的%s（%s），无法安装此版本！";
constexpr wchar_t kDowngradeCaption[] = L"提示";

}  // namespace

UpgradeVerdict CheckInstalledProduct(bool folderNamed, bool showBox) {
  QLMScriptEngine& engine = QLMScriptEngine::Instance();
  InstalledProduct installed;
  const bool found =
      FindInstalledProduct(engine.GetGlobalString("global_product_id"), installed);
  engine.SetGlobalString("global_installed_version", installed.version);
  engine.SetGlobalString("global_installed_path", installed.location);
  if (!found) return UpgradeVerdict::kGoOn;

  const std::wstring version = engine.GetGlobalString("global_product_version");
  DebugLine(L"installed: %s %s in %s\r\n", installed.root.c_str(), installed.version.c_str(),
            installed.location.c_str());
  if (!installed.version.empty() && CompareVersions(version, installed.version) < 0 &&
      !engine.GetGlobalBoolean("global_allow_downgrade")) {
    wchar_t text[1024];
    _snwprintf(text, 1024, kDowngradeFormat, engine.GetGlobalString("global_product_name").c_str(),
               installed.version.c_str());
    text[1023] = 0;
    DebugLine(L"%s\r\n", text);
    if (showBox) MessageBoxW(nullptr, text, kDowngradeCaption, MB_OK | MB_ICONINFORMATION);
    return UpgradeVerdict::kDowngradeRefused;
  }
  if (!folderNamed && !installed.location.empty()) {
    engine.SetGlobalString("global_install_path", installed.location);
  }
  return UpgradeVerdict::kGoOn;
}
