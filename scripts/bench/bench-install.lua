-- The extraction benchmark's installer: extracts its payload resource, or the archive named
-- by QLM_BENCH_ARCHIVE in file mode, into the installation folder; with QLM_BENCH_SAVE it
-- writes its payload resource to that file instead (a standard 7z archive). With
-- QLM_BENCH_FAIL=1 the installation fails once the payload is extracted, and is undone.
function QLMSE_OnInstall()
  local save = os.getenv("QLM_BENCH_SAVE")
  if save and save ~= "" then
    print("[bench] Lua_ExtractResource: " .. tostring(Lua_ExtractResource("_7Z", "App.7z", save)))
    return
  end
  local archive = os.getenv("QLM_BENCH_ARCHIVE")
  local ok
  if archive and archive ~= "" then
    ok = Lua_UnCompress7z(archive, InstallPath, true)
  else
    ok = Lua_UnCompress7z("App.7z", InstallPath)
  end
  print("[bench] Lua_UnCompress7z: " .. tostring(ok))
  if os.getenv("QLM_BENCH_FAIL") == "1" then error("the benchmark's installation fails here") end
end
