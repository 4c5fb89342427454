-- Extracts the payload and writes the result of the extraction into QLM_TEST_MARK.
function QLMSE_OnInstall()
  local ok = Lua_UnCompress7z("App.7z", InstallPath)
  local mark = assert(io.open(os.getenv("QLM_TEST_MARK"), "w"))
  mark:write(tostring(ok))
  mark:close()
end
