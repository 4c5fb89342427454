---@meta qlmsetup
-- The script library qlmsetup for the Lua language server (LuaLS): what
-- `local setup = require "qlmsetup"` gives. docs/scripting.md ("The script library qlmsetup")
-- is the full reference; tests/docs keeps both in step with the library.

---The record that an installation writes through: every file, folder, shortcut, registry key
---and value it creates goes into Uninstall.rec in the installation folder as it happens.
---@class QlmSetupRecord
---@field folder string the installation folder, in full
---@field path string the record file
local Record = {}

---What setup.RemoveRecorded did.
---@class QlmSetupSummary
---@field removed integer the number of files deleted
---@field kept string[] folders left because they hold files of their own
---@field atRestart string[] paths left for the next restart (in use)
---@field skipped string[] entries outside the product, left alone

---The entry in the list of installed programs.
---@class QlmSetupProduct
---@field id string the key name under ...\CurrentVersion\Uninstall (global_product_id)
---@field name string DisplayName
---@field uninstaller string the uninstaller's full path (quoted in the uninstall strings)
---@field version? string DisplayVersion
---@field publisher? string Publisher
---@field icon? string DisplayIcon (default: the uninstaller)
---@field root? "HKLM"|"HKCU" default "HKLM"

---@class QlmSetup
---@field RECORD_NAME string "Uninstall.rec"
---@field Record QlmSetupRecord the methods of every record, for recipes of your own
local setup = {}

---Creates the installation folder and a new record and returns the record. An earlier
---installation's record there (or in the registered installation's folder) is replaced; what
---it names and this installation does not write goes once the installation is complete.
---Raises an error for a drive root, a folder that is a link, or when the folder or record
---cannot be made.
---@param folder string
---@return QlmSetupRecord
function setup.OpenRecord(folder) end

---Extracts the payload resource ("App.7z") into the installation folder or `destination`,
---recording every file and folder. A file that cannot be created is renamed aside and created
---again unless `onCreateError` decides (0 retry, 1 skip, other values abort). Raises an error
---naming the resource when the extraction fails.
---@param resource string
---@param destination? string
---@param onCreateError? fun(path: string, code: integer): integer
function Record:Extract(resource, destination, onCreateError) end

---Writes the installer's resource to a file and records it.
---@param resourceType string e.g. "EXE", "LUA"
---@param name string e.g. "UNINSTALL.EXE"
---@param path string
function Record:ExtractResource(resourceType, name, path) end

---Copies a file (`to` is a file path) and records it.
---@param from string
---@param to string
function Record:CopyFile(from, to) end

---Creates a folder with its parents and records each folder it created.
---@param folder string
function Record:CreateDirectory(folder) end

---Creates a shortcut (variables in `link` expanded) and records it with the folders made for it.
---@param target string
---@param link string
---@param arguments? string
---@param description? string
function Record:CreateShortcut(target, link, arguments, description) end

---Writes a registry value as Lua_RegAdd does, checks it and records it with the keys it created.
---@param root "HKCR"|"HKCU"|"HKLM"|"HKU"|"HKCC"
---@param key string
---@param name string
---@param valueType "REG_SZ"|"REG_EXPAND_SZ"|"REG_DWORD"|"REG_BINARY"
---@param data string|number
function Record:RegWrite(root, key, name, valueType, data) end

---Registers the product in the list of installed programs through the record.
---@param info QlmSetupProduct
function Record:RegisterProduct(info) end

---The size of the files recorded so far, in KiB.
---@return integer
function Record:InstalledSize() end

---Ends the running programs among `names` (default: those the folder's record names) whose
---image lies inside `folder`; returns how many. Programs of the same name elsewhere stay.
---@param folder string
---@param names? string[]
---@return integer
function setup.EndProcessesIn(folder, names) end

---Whether the path is a junction or symbolic link.
---@param path string
---@return boolean
function setup.IsLink(path) end

---Removes what the record of `folder` names, backwards, and nothing else, and only what the
---product owns (its folder, its shortcuts, global_product_key and its uninstall entry). Raises an
---error (and removes nothing) when there is no record, the folder has become a link, or an
---elevated uninstall cannot trust the record.
---@param folder string
---@return QlmSetupSummary
function setup.RemoveRecorded(folder) end

---Removes the product's entry from the list of installed programs.
---@param id string
---@param root? "HKLM"|"HKCU"
function setup.UnregisterProduct(id, root) end

return setup
