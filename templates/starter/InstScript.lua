-- Install logic of the product (docs/scripting.md). The hooks run in this order:
-- QLMSE_BeforeInit, QLMSE_BeforeInstall, QLMSE_OnInstall, QLMSE_BeforeComplete,
-- QLMSE_AfterComplete. InstallPath holds the chosen folder from QLMSE_BeforeInstall on.
--
-- Everything is written through the install record of the qlmsetup library, so that the
-- uninstaller removes exactly what this installation wrote and nothing of the user's. Each step
-- raises a script error naming what failed, and the installation stops there.
local setup = require "qlmsetup"

local function log(format, ...)
  Lua_Logout(string.format(format, ...))
end

function QLMSE_BeforeInstall()
  -- The window writes the chosen folder to InstallPath; the installer's own steps (the tool
  -- programs it ends, the program the start button launches) read global_install_path.
  global_install_path = InstallPath
end

function QLMSE_OnInstall()
  -- Copies of the product still running from this folder are ended; programs of the same
  -- name elsewhere are not.
  setup.EndProcessesIn(InstallPath, { global_main_app_name })
  local record = setup.OpenRecord(InstallPath)
  record:Extract("App.7z")
  -- The uninstaller and the two chunks it runs go beside the product.
  record:ExtractResource("EXE", "UNINSTALL.EXE", InstallPath .. "\\Uninstall.exe")
  record:ExtractResource("LUA", "GLOBAL_VAR.LUAC", InstallPath .. "\\Global_var.luac")
  record:ExtractResource("LUA", "UNINSTSCRIPT.LUAC", InstallPath .. "\\UninstScript.luac")

  record:RegWrite("HKLM", global_product_key, "InstallPath", "REG_SZ", InstallPath)
  record:RegWrite("HKLM", global_product_key, "Version", "REG_SZ", global_product_version)

  -- The start-menu shortcut always; the desktop shortcut when its box is ticked (a silent
  -- installation has no boxes: DesktopShortcutChk is nil then).
  local target = InstallPath .. "\\" .. global_main_app_name
  Lua_RegVarByCSIDL("COMMPROGRAMS", 23)
  record:CreateShortcut(target, "%COMMPROGRAMS%\\" .. global_product_name .. ".lnk")
  if DesktopShortcutChk ~= false then
    Lua_RegVarByCSIDL("COMMONDESKTOP", 25)
    record:CreateShortcut(target, "%COMMONDESKTOP%\\" .. global_product_name .. ".lnk")
  end

  record:RegisterProduct({
    id = global_product_id,
    name = global_product_name,
    version = global_product_version,
    publisher = global_publisher,
    uninstaller = InstallPath .. "\\Uninstall.exe",
    icon = target,
  })
  log("installed into %s", InstallPath)
end

function QLMSE_AfterComplete()
  log("%s %s installed", global_product_name, global_product_version)
end
