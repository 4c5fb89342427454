-- Notes the language the scripts were told, then fails with a script error or meets a file
-- it cannot delete, as QLM_LANG_FAIL says.
function QLMSE_BeforeInit()
  local record = io.open(os.getenv("QLM_LANG_RECORD"), "w")
  record:write("chosen " .. tostring(global_chosen_language))
  record:close()
  local fail = os.getenv("QLM_LANG_FAIL")
  if fail == "error" then error("the language test fails here") end
  if fail == "delete" then Lua_DeleteFile(os.getenv("QLM_LANG_LOCKED")) end
end

function QLMSE_OnInstall() end
