-- Install logic of the product (docs/scripting.md). The hooks run in this order:
-- QLMSE_BeforeInit, QLMSE_BeforeInstall, QLMSE_OnInstall, QLMSE_BeforeComplete,
-- QLMSE_AfterComplete. InstallPath holds the chosen folder from QLMSE_BeforeInstall on.

local function log(format, ...)
  Lua_Logout(string.format(format, ...))
end

-- A file that cannot be written (a program still running) is renamed aside, removed at the
-- next restart, and written once more.
local function on_create_error(path, code)
  local aside = Lua_PathYetAnotherMakeUniqueName(path .. ".old")
  if Lua_RenameFile(path, aside) then
    Lua_DeleteFileAfterReboot(aside)
    return 0
  end
  log("cannot write %s (error %d)", path, code)
  return 2
end

local function install_files()
  if not Lua_CreateDirectory(InstallPath) then
    error("cannot create the folder " .. InstallPath)
  end
  if not Lua_UnCompress7z("App.7z", InstallPath, false, nil, on_create_error) then
    error("the files of " .. global_product_name .. " could not be installed in " .. InstallPath)
  end
  -- The uninstaller and the two chunks it runs go beside the product.
  for _, item in ipairs({ { "EXE", "UNINSTALL.EXE", "Uninstall.exe" },
                          { "LUA", "GLOBAL_VAR.LUAC", "Global_var.luac" },
                          { "LUA", "UNINSTSCRIPT.LUAC", "UninstScript.luac" } }) do
    if not Lua_ExtractResource(item[1], item[2], InstallPath .. "\\" .. item[3]) then
      error("cannot write " .. item[3])
    end
  end
  log("installed into %s", InstallPath)
end

local function register()
  Lua_RegAdd("HKLM", global_product_key, "InstallPath", "REG_SZ", InstallPath, true)
  Lua_RegAdd("HKLM", global_product_key, "Version", "REG_SZ", global_product_version, true)
  local key = global_uninstall_key
  local uninstaller = '"' .. InstallPath .. '\\Uninstall.exe"'
  Lua_RegAdd("HKLM", key, "DisplayName", "REG_SZ", global_product_name, true)
  Lua_RegAdd("HKLM", key, "DisplayVersion", "REG_SZ", global_product_version, true)
  Lua_RegAdd("HKLM", key, "Publisher", "REG_SZ", global_publisher, true)
  Lua_RegAdd("HKLM", key, "InstallLocation", "REG_SZ", InstallPath, true)
  Lua_RegAdd("HKLM", key, "DisplayIcon", "REG_SZ", InstallPath .. "\\" .. global_main_app_name, true)
  Lua_RegAdd("HKLM", key, "UninstallString", "REG_SZ", uninstaller, true)
  Lua_RegAdd("HKLM", key, "QuietUninstallString", "REG_SZ", uninstaller .. " /UninstallSilent true", true)
  Lua_RegAdd("HKLM", key, "NoModify", "REG_DWORD", 1, true)
  if Lua_RegQuery("HKLM", key, "DisplayName") ~= global_product_name then
    error("cannot register " .. global_product_name .. " (administrator rights?)")
  end
end

-- The start-menu shortcut always; the desktop shortcut when its box is ticked (a silent
-- installation has no boxes: DesktopShortcutChk is nil then).
local function create_shortcuts()
  local target = InstallPath .. "\\" .. global_main_app_name
  Lua_RegVarByCSIDL("COMMPROGRAMS", 23)
  Lua_CreateShortcut(target, "%COMMPROGRAMS%\\" .. global_product_name .. ".lnk")
  if DesktopShortcutChk ~= false then
    Lua_RegVarByCSIDL("COMMONDESKTOP", 25)
    Lua_CreateShortcut(target, "%COMMONDESKTOP%\\" .. global_product_name .. ".lnk")
  end
end

function QLMSE_BeforeInstall()
  EndProductProcesses()
end

function QLMSE_OnInstall()
  install_files()
  register()
  create_shortcuts()
end

function QLMSE_AfterComplete()
  log("%s %s installed", global_product_name, global_product_version)
end
