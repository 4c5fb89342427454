-- Uninstall logic of the product, run by Uninstall.exe after Global_var.luac. The uninstaller
-- sets InstallPath to the folder it was started from.

-- The folder is removed with all it holds only when the product's key records it as the
-- installation folder: an Uninstall.exe copied elsewhere must not empty another folder.
local function is_installation_folder(path)
  local recorded = Lua_RegQuery("HKLM", global_product_key, "InstallPath")
  return type(recorded) == "string" and recorded:lower() == path:lower()
end

function QLMSE_OnInstall()
  EndProductProcesses()
  local remove_folder = is_installation_folder(InstallPath)
  Lua_RegVarByCSIDL("COMMPROGRAMS", 23)
  Lua_RegVarByCSIDL("COMMONDESKTOP", 25)
  Lua_DeleteFileEx("%COMMPROGRAMS%\\" .. global_product_name .. ".lnk")
  Lua_DeleteFileEx("%COMMONDESKTOP%\\" .. global_product_name .. ".lnk")
  Lua_RegDel("HKLM", global_uninstall_key)
  Lua_RegDel("HKLM", global_product_key)
  if remove_folder then
    Lua_DelFileRecursive(InstallPath)
  end
  Lua_Logout("removed " .. global_product_name)
end
