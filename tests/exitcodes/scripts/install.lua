-- Install logic of the exit-code test installer. Every hook appends its name to the record
-- file (QLM_EXIT_RECORD) when it starts and "<name> done" when it ends. QLM_EXIT_FAIL names
-- where the run goes wrong:
--   Load                   the chunk raises an error while it is loaded
--   BeforeInit ... AfterComplete   that hook calls a mistyped function name
--   FileDone               an error inside the extraction's file-done callback (OnInstall)
--   Delete                 Lua_DeleteFile on the locked file QLM_EXIT_LOCKED (OnInstall)
--   Exit                   os.exit(9) (OnInstall)
--   Collector              an error in a __gc metamethod while OnInstall collects garbage: the
--                          interpreter raises it without the message handler, as it does when
--                          memory runs out
--   MsgBox                 a Yes/No question whose default is No (OnInstall); the log gets
--                          the answer
--   Restart                Lua_DeleteFileAfterReboot on QLM_EXIT_LOCKED (OnInstall)
-- The log gets the folder that QLMSE_BeforeInstall finds in InstallPath.
local record = assert(os.getenv("QLM_EXIT_RECORD"))
local fail = os.getenv("QLM_EXIT_FAIL") or ""

local function note(text)
  local file = assert(io.open(record, "a"))
  file:write(text, "\n")
  file:close()
end

if fail == "Load" then error("the install chunk fails while it is loaded") end

local function hook(name, work)
  return function()
    note(name)
    if fail == name then Lua_CreateShortcutt() end
    if work then work() end
    note(name .. " done")
  end
end

QLMSE_BeforeInit = hook("BeforeInit")
QLMSE_BeforeInstall = hook("BeforeInstall", function()
  Lua_Logout("InstallPath=" .. tostring(InstallPath))
end)
QLMSE_OnInstall = hook("OnInstall", function()
  if fail == "FileDone" then
    Lua_UnCompress7z(os.getenv("QLM_EXIT_ARCHIVE"), InstallPath, true,
                     function(path) error("file done: " .. path) end)
  elseif fail == "Delete" then
    Lua_DeleteFile(os.getenv("QLM_EXIT_LOCKED"))
  elseif fail == "Exit" then
    os.exit(9)
  elseif fail == "MsgBox" then
    Lua_Logout("MsgBox answered " .. Lua_MsgBox("Go on?", global_product_name, 4 + 256))
  elseif fail == "Restart" then
    Lua_Logout("scheduled: " .. tostring(Lua_DeleteFileAfterReboot(os.getenv("QLM_EXIT_LOCKED"))))
  elseif fail == "Collector" then
    setmetatable({}, { __gc = function() error("collected") end })
    collectgarbage()
  end
end)
QLMSE_BeforeComplete = hook("BeforeComplete")
QLMSE_AfterComplete = hook("AfterComplete")
