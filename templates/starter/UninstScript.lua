-- Uninstall logic of the product, run by Uninstall.exe after Global_var.luac. The uninstaller
-- sets InstallPath to the folder it was started from. It removes what the installation
-- recorded and nothing else: a file of the user's in the folder stays, with its folder.
local setup = require "qlmsetup"

function QLMSE_OnInstall()
  setup.EndProcessesIn(InstallPath)
  local result = setup.RemoveRecorded(InstallPath)
  Lua_Logout(string.format("removed %s: %d files, %d folders kept", global_product_name,
                           result.removed, #result.kept))
end
