-- Uninstall logic of the demo product, run by the product's uninstaller (Uninstall.exe) after
-- the configuration chunk that the installer wrote beside it. The uninstaller sets InstallPath
-- and global_install_path to the folder it was started from, and global_ss_install to whether
-- it runs silently. It removes exactly what the installation recorded: a file of the user's in
-- the folder stays, and so does the folder that holds it.
local setup = require "qlmsetup"

local function say(format, ...)
  print("[UninstScript] " .. string.format(format, ...))
end

local function step(name)
  say("%s (InstallPath=%s)", name, tostring(InstallPath))
end

local function log_step(format, ...)
  local text = string.format(format, ...)
  Lua_Logout(text)
  say("%s", text)
end

function QLMSE_BeforeInit() step("QLMSE_BeforeInit") end
function QLMSE_BeforeInstall() step("QLMSE_BeforeInstall") end

function QLMSE_OnInstall()
  step("QLMSE_OnInstall")
  -- The product's programs running from this folder are ended before their files go.
  local ended = setup.EndProcessesIn(InstallPath)
  log_step("ended %d running programs of the product", ended)
  local result = setup.RemoveRecorded(InstallPath)
  log_step("removed %d files of %s; %d folders kept, %d paths left for the next restart",
    result.removed, InstallPath, #result.kept, #result.atRestart)
  for _, folder in ipairs(result.kept) do log_step("kept %s: it holds files of its own", folder) end
  Lua_Logout("uninstalled " .. global_product_name)
end

function QLMSE_BeforeComplete() step("QLMSE_BeforeComplete") end
function QLMSE_AfterComplete() step("QLMSE_AfterComplete") end
