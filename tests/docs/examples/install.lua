-- Runs the example file QLM_DOC_EXAMPLE inside QLMSE_OnInstall and writes "done" to the file
-- QLM_DOC_RECORD when it ran to its end, or "error: " and the traceback when it raised one.
function QLMSE_OnInstall()
  local ok, failure = xpcall(dofile, debug.traceback, os.getenv("QLM_DOC_EXAMPLE"))
  local record = assert(io.open(os.getenv("QLM_DOC_RECORD"), "w"))
  record:write(ok and "done" or ("error: " .. tostring(failure)))
  record:close()
end
