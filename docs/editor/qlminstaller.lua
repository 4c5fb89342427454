---@meta qlminstaller
-- The script interface of QLMInstaller for the Lua language server (LuaLS): the installation
-- functions, the value types, GLibTab, the configuration globals and the hooks. Point the
-- server's workspace library at this folder (the starter project's .luarc.json does) and it
-- completes these names and checks their arguments. docs/scripting.md is the full reference;
-- tests/docs keeps both in step with what the engine registers.

------------------------------------------------------------------------------------------
-- Hooks: global functions without parameters that the installer calls in this order.
------------------------------------------------------------------------------------------

---Main thread, once, after the single-instance check, before the silent/window decision.
---@type fun()|nil
QLMSE_BeforeInit = nil
---Silent road: main thread. Window road: main thread when the user pressed install and the
---folder checks passed (InstallPath and the option globals are written by then).
---@type fun()|nil
QLMSE_BeforeInstall = nil
---Silent road: main thread. Window road: the install worker thread. Extract the payload and
---register the product here. The processes of <global_install_path>\Tools\*\*.exe are ended
---just before.
---@type fun()|nil
QLMSE_OnInstall = nil
---Right after QLMSE_OnInstall, on the same thread.
---@type fun()|nil
QLMSE_BeforeComplete = nil
---Silent road: main thread, last. Window road: main thread after the product was launched
---(not run when the user closes the completion view).
---@type fun()|nil
QLMSE_AfterComplete = nil

------------------------------------------------------------------------------------------
-- Configuration globals: set them in the configuration chunk (Global_var.lua).
------------------------------------------------------------------------------------------

---Product name: window title (followed by "安装") and the uninstaller's questions.
---@type string
global_product_name = nil
---Default installation folder; silent installs use it unchanged (environment references are
---not expanded there). Also the folder of the product launched at the end, and of the tool
---processes ended before QLMSE_OnInstall.
---@type string
global_install_path = nil
---Folder name the folder picker appends to a chosen folder that does not already end in it.
---@type string
global_install_basepath = nil
---File name of the main program, launched from global_install_path at the end.
---@type string
global_main_app_name = nil
---Command-line parameters of that launch.
---@type string
global_start_parameter = nil
---true: launch through the desktop shell (explorer.exe) instead of ShellExecute.
---@type boolean
global_startuseexplorer_level = nil
---true: show the completion view (number and start button); false: launch at once.
---@type boolean
global_show_completewindow = nil
---Bytes the installation needs on the folder's drive, as decimal text (a number works too).
---@type string|integer
global_need_disk_space = nil
---Address opened by the agreement link of the welcome view.
---@type string
global_licence_url = nil
---Whether the auto-start option of the welcome view is visible.
---@type boolean
global_startup_check_visable = nil
---Preset state of the auto-start option.
---@type boolean
global_startup_check = nil
---Whether silent installation is allowed by configuration (see global_ss_install).
---@type boolean
global_enable_ss_install = nil
---With global_enable_ss_install: install silently. The installer sets it true on the silent
---road; the uninstaller sets it to whether it runs silently.
---@type boolean
global_ss_install = nil
---Name of the single-instance object (a kernel mutex). Empty: the built-in name followed by
---global_app_id.
---@type string
global_install_mutex_guid = nil
---Number appended to the built-in single-instance name when global_install_mutex_guid is empty.
---@type integer
global_app_id = nil
---Optional second folder that the install command checks like the installation folder.
---@type string
BackUpPath = nil
---Language of the texts the installer and the uninstaller show themselves and of the skin's
---texts: "en-US", "zh-CN", or "auto" (the user's interface language, en-US when no table
---speaks it). Absent: the programs' own texts. The command line's /LANG=<tag> wins.
---@type string
global_language = nil
---Name of the product's entry in the list of installed programs (the id of
---record:RegisterProduct). By it the installer finds an installed version, installs into its
---folder and refuses an older version over it; the uninstall removes that entry only.
---@type string
global_product_id = nil
---This version, compared as dotted numbers with the installed entry's DisplayVersion.
---@type string
global_product_version = nil
---The product's own registry key: the uninstall removes values and keys below it (and below
---its uninstall entry) only.
---@type string
global_product_key = nil
---true: an older version may be installed over a newer one.
---@type boolean
global_allow_downgrade = nil

------------------------------------------------------------------------------------------
-- Globals written by the host.
------------------------------------------------------------------------------------------

---The installation folder, written before QLMSE_BeforeInstall: the chosen folder without a
---trailing backslash (window road), or global_install_path unchanged (silent road). The
---uninstaller sets it to its own folder. (The skin's path field names this global in its
---userdata attribute.)
---@type string
InstallPath = nil
---Window road: the "agreement" option's state (userdata of CheckLicence in the demo skin).
---@type boolean
LicenceChk = nil
---Window road: the "desktop shortcut" option's state (userdata of CheckDesktopLaunch).
---@type boolean
DesktopShortcutChk = nil
---Window road: payload size in bytes × 0.000309651279221807 ÷ 100, truncated.
---@type integer
global_install_progress_elapse = nil
---Window road: the progress bar's value, published while no hook runs.
---@type integer
global_install_progress_pos = nil
---The language chosen from /LANG= or global_language ("en-US", "zh-CN"), written once the
---scripts are loaded, before QLMSE_BeforeInit; nil when nothing was chosen.
---@type string|nil
global_chosen_language = nil
---DisplayVersion of the installed product (global_product_id), written after
---QLMSE_BeforeInit; "" when it is not installed.
---@type string
global_installed_version = nil
---InstallLocation of the installed product; "" when it is not installed.
---@type string
global_installed_path = nil

------------------------------------------------------------------------------------------
-- Installation functions.
------------------------------------------------------------------------------------------

---Extracts a 7z archive into an existing folder. Resource mode (default) reads the payload
---resource "App.7z" (or a "_7Z" resource by name or number); file mode reads a 7z file.
---@param source string|integer "App.7z", a resource number, or (file mode) a 7z file path
---@param destination string existing folder; %VAR% references are expanded
---@param fileMode? boolean only `true` selects file mode
---@param onFileDone? fun(path: string) called after each file is written
---@param onCreateError? fun(path: string, error: integer): integer? 0 or nil: retry once, 1: skip the file, other: abort
---@return boolean ok true when every item was extracted
function Lua_UnCompress7z(source, destination, fileMode, onFileDone, onCreateError) end

---Writes a resource of the installer into a file ("_7Z" resources with their signature restored).
---@param type string resource type, e.g. "LUA" or "EXE"
---@param name string|integer resource name (case-insensitive) or number
---@param destination string file path; %VAR% references are expanded; its folder must exist
---@return boolean ok
function Lua_ExtractResource(type, name, destination) end

---Reads a REG_SZ / REG_EXPAND_SZ (unexpanded) value as a string or a REG_DWORD as a number.
---@param root "HKCR"|"HKCU"|"HKLM"|"HKU"|"HKCC"
---@param subkey string
---@param valueName string "" for the key's default value
---@return string|integer|nil value nil when the key or value is missing or of another type
function Lua_RegQuery(root, subkey, valueName) end

---Creates the key when needed and writes a value. Always returns true.
---@param root "HKCR"|"HKCU"|"HKLM"|"HKU"|"HKCC"
---@param subkey string
---@param valueName string "" for the key's default value
---@param type "REG_SZ"|"REG_EXPAND_SZ"|"REG_DWORD"|"REG_BINARY"
---@param data string|integer REG_SZ: %VAR% expanded; REG_BINARY: hex digit pairs ("0A1B")
---@param overwrite? boolean false or nil: an existing value is left as it is
---@return true
function Lua_RegAdd(root, subkey, valueName, type, data, overwrite) end

---Two arguments: deletes the key with everything below it. Three: deletes one value.
---Always returns true.
---@param root "HKCR"|"HKCU"|"HKLM"|"HKU"|"HKCC"
---@param subkey string must not be empty
---@param valueName? string
---@return true
function Lua_RegDel(root, subkey, valueName) end

---Creates a folder with its missing parents.
---@param path string %VAR% expanded
---@return boolean exists true when the folder (or a file of that name) exists afterwards
function Lua_CreateDirectory(path) end

---Copies files or folders through the shell (overwrites, creates missing folders).
---@param from string %VAR% expanded; wildcards allowed
---@param to string %VAR% expanded
---@return boolean ok
function Lua_CopyFile(from, to) end

---Moves files or folders through the shell (overwrites, creates missing folders).
---@param from string %VAR% expanded
---@param to string %VAR% expanded
---@return boolean ok
function Lua_MoveFile(from, to) end

---Renames (moves within a volume) a file or folder, replacing an existing target file.
---@param from string %VAR% expanded
---@param to string %VAR% expanded
---@return boolean ok
function Lua_RenameFile(from, to) end

---Deletes a file or a folder with its content. On failure asks Abort/Retry/Ignore; Abort ends
---the process at once.
---@param path string %VAR% expanded
---@return boolean ok true when gone, missing or ignored
function Lua_DeleteFile(path) end

---Deletes a file or a folder with its content without asking.
---@param path string %VAR% expanded
---@return boolean ok true when gone or missing
function Lua_DeleteFileEx(path) end

---Deletes a folder tree (read-only files included) or one file.
---@param path string %VAR% expanded
---@return true|nil missing true when the path did not exist; no result when it did
function Lua_DelFileRecursive(path) end

---Deletes a folder tree, calling onError for each file that resists.
---@param path string %VAR% expanded
---@param onError? fun(path: string, error: integer)
---@return true|nil missing true when the path did not exist; no result when it did
function Lua_DelFileRecursiveEx(path, onError) end

---Schedules a file (or an empty folder) for deletion at the next restart (administrator).
---@param path string %VAR% expanded
---@return boolean ok true when scheduled or missing
function Lua_DeleteFileAfterReboot(path) end

---Creates an empty file with a unique name in a folder.
---@param folder string %VAR% expanded
---@param prefix string its first three characters start the name
---@return string|nil path
function Lua_GetTempFileName(folder, prefix) end

---The user's local application-data folder (despite the name), without a trailing backslash.
---@return string folder
function Lua_GetTempPath() end

---Whether a file or folder exists (no %VAR% expansion).
---@param path string
---@return boolean
function Lua_PathFileExists(path) end

---A path in the same folder that does not exist yet ("name (2).ext" style).
---@param path string no %VAR% expansion
---@return string path "" when none could be made
function Lua_PathYetAnotherMakeUniqueName(path) end

---Creates a program link (.lnk) or, for a URL target, an internet shortcut (.url).
---@param target string program path (%VAR% expanded) or URL (kept as written)
---@param linkPath string %VAR% expanded; missing folders are created
---@param arguments? string used only when four arguments are passed
---@param description? string used only when four arguments are passed
---@return boolean ok
function Lua_CreateShortcut(target, linkPath, arguments, description) end

---Starts a program or document through the shell, or runs a pin verb on a shortcut.
---@param file string %VAR% expanded unless it is a URL
---@param verb? string e.g. "open", "runas", "Taskbarunpin"; not used when waiting
---@param parameters? string
---@param wait? boolean start hidden and wait until the process ends
---@param viaDesktopShell? boolean start through explorer.exe instead
---@return boolean ok
function Lua_Exec(file, verb, parameters, wait, viaDesktopShell) end

---Starts a program through the desktop shell (explorer.exe), not as a child of the installer.
---@param file string no %VAR% expansion
---@param parameters? string
---@return boolean ok
function Lua_ExplorerExec(file, parameters) end

---Opens a file through the shell (verb "open", hidden), without waiting.
---@param file string no %VAR% expansion
---@param parameters? string
---@return boolean ok
function Lua_ShellExec(file, parameters) end

---Shows a message box owned by no window and waits for the answer.
---@param text string
---@param caption? string
---@param type? integer MB_* flags, e.g. 4 + 32 (Yes/No, question icon)
---@return integer answer 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No, 0 failed
function Lua_MsgBox(text, caption, type) end

---Asks the process's windows to close (optional window step) and ends one process.
---@param process string|integer executable name (e.g. "App.exe") or process id
---@param windowClass? string|nil nil skips the window step
---@param message? integer|nil nil: WM_SYSCOMMAND SC_CLOSE
---@param wparam? integer
---@param lparam? integer
---@return boolean gone true when the process ended or did not exist
function Lua_TaskKill(process, windowClass, message, wparam, lparam) end

---Ends the first process found with that name (call it again while one remains).
---@param process string|integer executable name or process id
---@return boolean gone
function Lua_KillAllTaskByName(process) end

---Every running process of that executable name (case-insensitive), as separate results.
---@param name string e.g. "App.exe"
---@return integer ... process ids, or -1 when none runs
function Lua_GetProcessId(name) end

---The drive-letter image path of a running process.
---@param pid integer
---@return string|nil path nothing when the process cannot be read
function Lua_GetImagePathByPid(pid) end

---Starts or stops a service and waits (at most 60 s) for the state.
---@param service string service name
---@param action "start"|"stop"
---@return boolean ok true also when the service does not exist
function Lua_SCM(service, action) end

---Registers (register true) or unregisters a COM server library in process.
---@param path string %VAR% expanded
---@param register? boolean absent or false: DllUnregisterServer
---@return boolean ok
function Lua_RegSvr32(path, register) end

---Runs regsvr32 with options on a library, hidden, without waiting.
---@param path string %VAR% expanded
---@param options? string e.g. "/s" or "/s /u"
---@return boolean started
function Lua_RegistDll(path, options) end

---Sets an environment variable of the installer process to a special folder.
---@param name string e.g. "DESKTOP"
---@param csidl integer e.g. 16 desktop, 23 common programs, 26 roaming app data, 35 common app data
---@return boolean ok
function Lua_RegVarByCSIDL(name, csidl) end

---The major system version as reported to the installer (6 for Windows 7/8, 10 for 10/11).
---@return integer
function Lua_GetOSVersion() end

---Whether the (32-bit) installer runs on 64-bit Windows.
---@return boolean
function Lua_IsWow64() end

---Expands %VAR% references (result within 259 characters, else "").
---@param text string
---@return string
function Lua_ExpandEnv(text) end

---Full path of a loaded module, or of the installer itself.
---@param module? string module name, e.g. "kernel32.dll"
---@return string path
function Lua_GetModuleFileName(module) end

---The command line split into arguments; [1] is the program as written.
---@return string[]|nil
function Lua_GetCommandLineArgv() end

---"%ProgramFiles%\" expanded, moved to another fixed drive that has the same folder; ends in "\".
---@return string folder
function Lua_GetDriverInstallPath() end

---Enables or disables a privilege of the installer process.
---@param name string e.g. "SeShutdownPrivilege"
---@param enable boolean
---@return boolean ok
function Lua_EnablePrivilege(name, enable) end

---Asks the system to restart, shut down or sign off (EWX_* flags, SHTDN_REASON_* code).
---@param flags integer e.g. 2 restart, + 4 force
---@param reason integer
---@return boolean accepted
function Lua_ExitWindows(flags, reason) end

---Writes a line to the debug output and a record "log:<text>" to the daily log file.
---@param text string
function Lua_Logout(text) end

------------------------------------------------------------------------------------------
-- Value types.
------------------------------------------------------------------------------------------

---Fixed-capacity zero-terminated text in the ANSI code page; a foreign call gets its address.
---`tostring(a)` gives the text, `#a` its length in bytes, `a[i]` the character at byte i.
---@class AString: userdata
---@operator len: integer
---@operator concat(any): AString

---@class AStringModule
AString = {}
---@param size integer capacity in bytes (at least 1 without init)
---@param init? string|number|AString|WString initial text
---@return AString|nil
function AString.New(size, init) end

---Fixed-capacity zero-terminated UTF-16 text; a foreign call gets its address.
---`tostring(w)` gives the text, `#w` its length in units, `w[i]` the character at unit i.
---@class WString: userdata
---@operator len: integer
---@operator concat(any): WString

---@class WStringModule
WString = {}
---@param size integer capacity in UTF-16 units (at least 1 without init)
---@param init? string|number|AString|WString initial text
---@return WString|nil
function WString.New(size, init) end

---A zero-filled block of memory; a foreign call gets its address. Offsets are in bytes;
---fields are little-endian. An access outside the block raises a script error.
---@class RawBuffer: userdata
local RawBufferObject = {}

---@class RawBufferModule
RawBuffer = {}
---@param size integer bytes; 0 gives nil
---@return RawBuffer|nil
function RawBuffer.New(size) end

---@param offset integer
---@return integer
function RawBufferObject:OffsetGetAsInt32(offset) end
---@param offset integer
---@return integer
function RawBufferObject:OffsetGetAsUInt32(offset) end
---@param offset integer
---@return integer
function RawBufferObject:OffsetGetAsInt16(offset) end
---@param offset integer
---@return integer
function RawBufferObject:OffsetGetAsUInt16(offset) end
---@param offset integer
---@return integer
function RawBufferObject:OffsetGetAsInt8(offset) end
---@param offset integer
---@return integer
function RawBufferObject:OffsetGetAsUInt8(offset) end
---@param offset integer
---@return boolean
function RawBufferObject:OffsetGetAsBoolean(offset) end
---@param offset integer
---@return string
function RawBufferObject:OffsetGetAsWString(offset) end
---@param offset integer
---@return string
function RawBufferObject:OffsetGetAsAString(offset) end
---@param offset integer
---@return lightuserdata address the buffer's address + offset
function RawBufferObject:OffsetGetAsPointer(offset) end
---@param offset integer
---@param value integer
function RawBufferObject:OffsetSetAsInt32(offset, value) end
---@param offset integer
---@param value integer 0 to 4294967295
function RawBufferObject:OffsetSetAsUInt32(offset, value) end
---@param offset integer
---@param value integer
function RawBufferObject:OffsetSetAsInt16(offset, value) end
---@param offset integer
---@param value integer
function RawBufferObject:OffsetSetAsUInt16(offset, value) end
---@param offset integer
---@param value integer
function RawBufferObject:OffsetSetAsInt8(offset, value) end
---@param offset integer
---@param value integer
function RawBufferObject:OffsetSetAsUInt8(offset, value) end
---@param offset integer
---@param value any stored as 1 unless nil or false
function RawBufferObject:OffsetSetAsBoolean(offset, value) end
---@param offset integer
---@param value userdata|lightuserdata|nil the address of a buffer or text object, or 0
function RawBufferObject:OffsetSetAsPointer(offset, value) end
---Copies bytes unchanged: an object's whole block, or a string's bytes and terminator.
---@param offset integer
---@param value AString|WString|RawBuffer|string
function RawBufferObject:OffsetSetAsWString(offset, value) end
---The same operation as OffsetSetAsWString.
---@param offset integer
---@param value AString|WString|RawBuffer|string
function RawBufferObject:OffsetSetAsAString(offset, value) end

---A loaded library.
---@class DllManager: userdata
local DllManagerObject = {}

---@class DllManagerModule
DllManager = {}
---Loads a library: a full path loads that file; a bare name loads from the system folder.
---@param path string
---@return DllManager|nil library
---@return integer? error the system error code when loading failed
function DllManager.Load(path) end

---Releases the library (once).
function DllManagerObject:UnLoad() end

---Looks up an export and makes a callable foreign function of it. Calling it returns the
---converted result and the system's last error.
---@param name string export name
---@param resultType? "int"|"uint"|"bool"|"astr"|"wstr"|"ptr"|"void"
---@param callerCleans? boolean true for cdecl exports; stdcall (WINAPI) otherwise
---@return (fun(...): any, integer)|nil call
---@return integer|string status 0, or the error code / "hModule is nil"
function DllManagerObject:Get(name, resultType, callerCleans) end

---Libraries by name, loaded on first access and kept: GLibTab.kernel32, GLibTab["C:\\x.dll"].
---@type table<string, DllManager>
GLibTab = {}
