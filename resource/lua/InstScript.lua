-- Install logic of the demo product, built on the qlmsetup script library: everything it
-- writes goes through the install record, so that the uninstaller removes exactly that. Each
-- hook also reports itself on the standard output, so a silent run under Wine shows the order
-- in which the installer called them and what they did.
local setup = require "qlmsetup"

local function say(format, ...)
  print("[InstScript] " .. string.format(format, ...))
end

local function step(name)
  say("%s (InstallPath=%s)", name, tostring(InstallPath))
end

-- Every step also goes to the installer's daily log file.
local function log_step(format, ...)
  local text = string.format(format, ...)
  Lua_Logout(text)
  say("%s", text)
end

-- Start-menu and desktop shortcuts through folder variables set for this process. The
-- welcome view's desktop-shortcut box sets DesktopShortcutChk; a silent installation makes
-- both.
local function create_shortcuts(record)
  Lua_RegVarByCSIDL("COMMPROGRAMS", 23)
  Lua_RegVarByCSIDL("DESKTOP", 16)
  local target = InstallPath .. "\\" .. global_main_app_name
  record:CreateShortcut(target, "%COMMPROGRAMS%\\QLM Demo\\QLM Demo.lnk", "",
    "Starts the QLM demo product")
  if DesktopShortcutChk ~= false then
    record:CreateShortcut(target, "%DESKTOP%\\QLM Demo.lnk", "", "QLM Demo")
  end
  log_step("shortcuts made in %s", Lua_ExpandEnv("%COMMPROGRAMS%"))
end

-- The demo product is small: in a window installation it lingers a moment, so that the
-- install view and its progress can be seen. (Sleep is called through the library table.)
local function linger_for_the_window()
  if global_ss_install then return end
  GLibTab.kernel32:Get("Sleep", "void")(3000)
end

function QLMSE_BeforeInit() step("QLMSE_BeforeInit") end

function QLMSE_BeforeInstall()
  step("QLMSE_BeforeInstall")
  -- The window puts the chosen folder into InstallPath; the installer's own steps (ending the
  -- product's tool programs, launching the product at the end) read global_install_path.
  global_install_path = InstallPath
end

function QLMSE_OnInstall()
  step("QLMSE_OnInstall")
  -- Running programs of an earlier installation in this folder are ended; programs of the same
  -- name elsewhere are not.
  local ended = setup.EndProcessesIn(InstallPath, { global_main_app_name, "helper.exe" })
  say("ended %d running programs of the product", ended)

  local record = setup.OpenRecord(InstallPath)
  record:Extract("App.7z")
  -- The uninstaller and the configuration and uninstall chunks that it runs go beside the
  -- product.
  record:ExtractResource("EXE", "UNINSTALL.EXE", InstallPath .. "\\Uninstall.exe")
  record:ExtractResource("LUA", "GLOBAL_VAR.LUAC", InstallPath .. "\\Global_var.luac")
  record:ExtractResource("LUA", "UNINSTSCRIPT.LUAC", InstallPath .. "\\UninstScript.luac")
  log_step("payload extracted into %s", InstallPath)

  record:RegWrite("HKLM", global_product_key, "InstallPath", "REG_SZ", InstallPath)
  record:RegWrite("HKLM", global_product_key, "Version", "REG_SZ", global_product_version)
  create_shortcuts(record)
  record:RegisterProduct({
    id = global_product_id,
    name = global_product_name,
    version = global_product_version,
    publisher = global_publisher,
    uninstaller = InstallPath .. "\\Uninstall.exe",
    icon = InstallPath .. "\\" .. global_main_app_name,
  })
  log_step("registered %s %s", global_product_name, global_product_version)
  linger_for_the_window()
end

function QLMSE_BeforeComplete() step("QLMSE_BeforeComplete") end
function QLMSE_AfterComplete() step("QLMSE_AfterComplete") end
