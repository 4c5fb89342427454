-- The demo product's installation, stopped by a script error once the payload, the uninstaller
-- and its chunks are written and the product's key is set, before the product is registered.
local setup = require "qlmsetup"

function QLMSE_BeforeInstall() global_install_path = InstallPath end

function QLMSE_OnInstall()
  local record = setup.OpenRecord(InstallPath)
  record:Extract("App.7z")
  record:ExtractResource("EXE", "UNINSTALL.EXE", InstallPath .. "\\Uninstall.exe")
  record:ExtractResource("LUA", "GLOBAL_VAR.LUAC", InstallPath .. "\\Global_var.luac")
  record:ExtractResource("LUA", "UNINSTSCRIPT.LUAC", InstallPath .. "\\UninstScript.luac")
  record:RegWrite("HKLM", global_product_key, "InstallPath", "REG_SZ", InstallPath)
  error("stopped after the extraction")
end
