/*
 * Fixed name tables that the script checks consult: the hooks, the globals that Lua and the host
 * provide, the configuration globals that scripts set for the host, and the methods of host
 * values. Each set is a function-local static, built on first call and returned by reference.
 * IsKnownGlobal combines the hooks, the provided globals and the configuration globals.
 */
#include "scriptnames.h"

#include <set>

// HookList in scriptcheck prints the hooks in this order.
const char* const kHooks[5] = {"QLMSE_BeforeInit", "QLMSE_BeforeInstall", "QLMSE_OnInstall",
                               "QLMSE_BeforeComplete", "QLMSE_AfterComplete"};
// The same text as kHooks[2]. CheckScripts requires the install script to assign it.
const char kInstallHook[] = "QLMSE_OnInstall";

const std::set<std::string>& ProvidedGlobalNames() {
  // A global read that is missing from this set, from the configuration globals and from the
  // skin's globals, and that no script assigns, is warned about as unknown.
  static const std::set<std::string> names = {
      // The standard library.
      "_G", "_VERSION", "assert", "collectgarbage", "dofile", "error", "getmetatable", "ipairs",
      "load", "loadfile", "loadstring", "module", "next", "pairs", "pcall", "print", "rawequal",
      "rawget", "rawlen", "rawset", "require", "select", "setmetatable", "tonumber", "tostring",
      "type", "unpack", "xpcall", "bit32", "coroutine", "debug", "io", "math", "os", "package",
      "string", "table",
      // The script types and the library table.
      "AString", "WString", "RawBuffer", "DllManager", "GLibTab",
      // The installation functions.
      "Lua_UnCompress7z", "Lua_RegSvr32", "Lua_RegistDll", "Lua_RegQuery", "Lua_RegAdd",
      "Lua_RegDel", "Lua_CreateShortcut", "Lua_CreateDirectory", "Lua_CopyFile", "Lua_MoveFile",
      "Lua_RenameFile", "Lua_DeleteFile", "Lua_DeleteFileEx", "Lua_Exec", "Lua_ExplorerExec",
      "Lua_TaskKill", "Lua_SCM", "Lua_RegVarByCSIDL", "Lua_ExtractResource", "Lua_GetOSVersion",
      "Lua_Logout", "Lua_MsgBox", "Lua_DelFileRecursive", "Lua_DelFileRecursiveEx",
      "Lua_DeleteFileAfterReboot", "Lua_IsWow64", "Lua_GetProcessId", "Lua_ExitWindows",
      "Lua_GetModuleFileName", "Lua_GetCommandLineArgv", "Lua_EnablePrivilege",
      "Lua_GetTempFileName", "Lua_GetTempPath", "Lua_ExpandEnv", "Lua_GetImagePathByPid",
      "Lua_GetDriverInstallPath", "Lua_KillAllTaskByName", "Lua_PathFileExists",
      "Lua_PathYetAnotherMakeUniqueName", "Lua_ShellExec"};
  return names;
}

namespace {

// Kept out of ProvidedGlobalNames and reached only through IsKnownGlobal. Reading one of these
// never warns, even when no script assigns it.
const std::set<std::string>& ConfigurationGlobals() {
  static const std::set<std::string> names = {
      "global_install_mutex_guid", "global_app_id", "global_enable_ss_install",
      "global_ss_install", "global_install_path", "InstallPath", "global_product_name",
      "global_show_completewindow", "global_need_disk_space", "BackUpPath", "global_licence_url",
      "global_install_basepath", "global_main_app_name", "global_start_parameter",
      "global_startuseexplorer_level", "global_startup_check_visable", "global_startup_check",
      "global_install_progress_elapse", "global_install_progress_pos", "global_language",
      "global_chosen_language", "global_product_id", "global_product_version",
      "global_product_key", "global_allow_downgrade", "global_installed_version",
      "global_installed_path"};
  return names;
}

}  // namespace

// Linear comparison against the five hooks.
bool IsHook(const std::string& name) {
  for (const char* hook : kHooks) {
    if (name == hook) return true;
  }
  return false;
}

// The hooks count as known, so a script may read one without any script assigning it.
bool IsKnownGlobal(const std::string& name) {
  return IsHook(name) || ProvidedGlobalNames().count(name) || ConfigurationGlobals().count(name);
}

// Only the method's name is checked, never the type of its receiver. So any object:upper() passes,
// whatever the object is.
bool IsValueMethod(const std::string& name) {
  static const std::set<std::string> methods = {
      // Text.
      "byte", "char", "dump", "find", "format", "gmatch", "gsub", "len", "lower", "match", "rep",
      "reverse", "sub", "upper",
      // Files.
      "close", "flush", "lines", "read", "seek", "setvbuf", "write",
      // RawBuffer.
      "OffsetGetAsInt32", "OffsetGetAsUInt32", "OffsetGetAsInt16", "OffsetGetAsUInt16",
      "OffsetGetAsInt8", "OffsetGetAsUInt8", "OffsetGetAsBoolean", "OffsetGetAsWString",
      "OffsetGetAsAString", "OffsetGetAsPointer", "OffsetSetAsInt32", "OffsetSetAsUInt32",
      "OffsetSetAsInt16", "OffsetSetAsUInt16", "OffsetSetAsInt8", "OffsetSetAsUInt8",
      "OffsetSetAsBoolean", "OffsetSetAsPointer", "OffsetSetAsWString", "OffsetSetAsAString",
      // DllManager (GLibTab's libraries too).
      "UnLoad", "Get"};
  return methods.count(name) != 0;
}
