
-- Test harness, appended to the starter's install script by the lifecycle tests; it does
-- nothing unless the environment asks:
--   QLM_FAIL_AT   "<Method>#<n>" (the n-th call of a method of the install record),
--                 "file#<n>" (the n-th file of the payload's extraction) or "BeforeComplete":
--                 the installation fails with a script error once that step is done
--   QLM_HANG_AT   the same steps: there the installation writes QLM_HANG_MARK and waits to be
--                 killed
--   QLM_ABORT_FILE  a file that QLMSE_BeforeComplete deletes (the test holds it locked, so the
--                 deletion prompt appears)
local harness_setup = require "qlmsetup"
local harness_fail_at = os.getenv("QLM_FAIL_AT")
local harness_hang_at = os.getenv("QLM_HANG_AT")

local function harness_checkpoint(step)
  if step == harness_fail_at then error("injected failure after " .. step) end
  if step == harness_hang_at then
    local mark = assert(io.open(os.getenv("QLM_HANG_MARK"), "w"))
    mark:write(step)
    mark:close()
    GLibTab.kernel32:Get("Sleep", "void")(600000)
  end
end

for _, method in ipairs({ "Extract", "RegWrite", "CreateShortcut", "RegisterProduct" }) do
  local original = harness_setup.Record[method]
  local calls = 0
  harness_setup.Record[method] = function(...)
    original(...)
    calls = calls + 1
    harness_checkpoint(method .. "#" .. calls)
  end
end

local harness_extract = Lua_UnCompress7z
function Lua_UnCompress7z(resource, destination, mode, fileDone, onCreateError)
  local files = 0
  return harness_extract(resource, destination, mode, function(path)
    if fileDone then fileDone(path) end
    files = files + 1
    harness_checkpoint("file#" .. files)
  end, onCreateError)
end

function QLMSE_BeforeComplete()
  local locked = os.getenv("QLM_ABORT_FILE")
  if locked then Lua_DeleteFile(locked) end
  harness_checkpoint("BeforeComplete")
end
