-- qlmsetup: installation recipes for install and uninstall scripts, built on the installation
-- functions. Every installer and uninstaller carries it; a script takes it with
--
--   local setup = require "qlmsetup"
--
-- The install side writes through a record (setup.OpenRecord) that notes everything the
-- installation creates, as it happens, in the file "Uninstall.rec" of the installation folder.
-- The uninstall side (setup.RemoveRecorded) removes exactly what that record names, in reverse
-- order, and nothing else: a user's own files, and the folders and registry keys that still
-- hold something, stay. Every step checks what it did and raises a script error naming what
-- failed, so that an installation stops at its first failure instead of registering a product
-- that is not there.

local setup = {}

setup.RECORD_NAME = "Uninstall.rec"
local RECORD_HEADER = "QLMSetup record 1"
local UNINSTALL_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"

-- Windows calls that no installation function makes, through the foreign-call facility. ------

local kernel32 = GLibTab.kernel32
local advapi32 = GLibTab.advapi32

local function import(library, name, result)
  local call = library:Get(name, result)
  if not call then error("qlmsetup: the system function " .. name .. " is missing", 2) end
  return call
end

local GetFileAttributesW = import(kernel32, "GetFileAttributesW", "uint")
local CreateDirectoryW = import(kernel32, "CreateDirectoryW", "bool")
local RemoveDirectoryW = import(kernel32, "RemoveDirectoryW", "bool")
local DeleteFileW = import(kernel32, "DeleteFileW", "bool")
local SetFileAttributesW = import(kernel32, "SetFileAttributesW", "bool")
local CreateFileW = import(kernel32, "CreateFileW", "uint")
local WriteFile = import(kernel32, "WriteFile", "bool")
local ReadFile = import(kernel32, "ReadFile", "bool")
local GetFileSize = import(kernel32, "GetFileSize", "uint")
local CloseHandle = import(kernel32, "CloseHandle", "bool")
local FindFirstFileW = import(kernel32, "FindFirstFileW", "uint")
local FindNextFileW = import(kernel32, "FindNextFileW", "bool")
local FindClose = import(kernel32, "FindClose", "bool")
local GetFullPathNameW = import(kernel32, "GetFullPathNameW", "uint")
local CompareStringOrdinal = import(kernel32, "CompareStringOrdinal", "int")
local GetCurrentProcessId = import(kernel32, "GetCurrentProcessId", "uint")
local RegOpenKeyExW = import(advapi32, "RegOpenKeyExW", "int")
local RegQueryInfoKeyW = import(advapi32, "RegQueryInfoKeyW", "int")
local RegQueryValueExW = import(advapi32, "RegQueryValueExW", "int")
local RegCloseKey = import(advapi32, "RegCloseKey", "int")
local RegDeleteKeyW = import(advapi32, "RegDeleteKeyW", "int")

local INVALID = 4294967295           -- INVALID_HANDLE_VALUE and INVALID_FILE_ATTRIBUTES
local ATTRIBUTE_READONLY = 0x1
local ATTRIBUTE_DIRECTORY = 0x10
local ATTRIBUTE_REPARSE_POINT = 0x400
local ATTRIBUTE_NORMAL = 0x80
local GENERIC_READ = -2147483648     -- 0x80000000 as the signed word the call passes
local FILE_APPEND_DATA = 4
local SHARE_READ_WRITE = 3
local OPEN_EXISTING = 3
local OPEN_ALWAYS = 4
local KEY_READ = 0x20019
local ERROR_FILE_NOT_FOUND = 2
local ERROR_PATH_NOT_FOUND = 3

-- Predefined registry roots as the signed words the calls pass, by the names Lua_RegAdd takes.
local ROOTS = {
  HKCR = -2147483648, HKCU = -2147483647, HKLM = -2147483646, HKU = -2147483645,
  HKCC = -2147483643,
}

local function wide(text) return WString.New(nil, text) end

local function has(attributes, bit) return bit32.band(attributes, bit) ~= 0 end

local function attributes_of(path) return (GetFileAttributesW(wide(path))) end

local function exists(path) return attributes_of(path) ~= INVALID end

local function is_folder(path)
  local attributes = attributes_of(path)
  return attributes ~= INVALID and has(attributes, ATTRIBUTE_DIRECTORY)
end

--- True when `path` is a junction or symbolic link. The removal never reaches through one:
--- a recorded link is removed as itself, and nothing recorded behind one is touched.
function setup.IsLink(path)
  local attributes = attributes_of(path)
  return attributes ~= INVALID and has(attributes, ATTRIBUTE_REPARSE_POINT)
end

-- Paths ---------------------------------------------------------------------------------------

local function without_trailing_separator(path)
  while #path > 3 and (path:sub(-1) == "\\" or path:sub(-1) == "/") do path = path:sub(1, -2) end
  return path
end

local function full_path(path)
  local buffer = WString.New(1024)
  local units = GetFullPathNameW(wide(path), 1024, buffer, nil)
  if units == 0 or units >= 1024 then error("qlmsetup: the path '" .. path .. "' is not usable", 3) end
  return without_trailing_separator(tostring(buffer))
end

local function parent_of(path) return path:match("^(.*)[\\/][^\\/]*$") end

-- True when `path` lies inside `folder` (both full paths), compared without regard to case.
local function is_inside(path, folder)
  local outer = wide(folder .. "\\")
  local inner = wide(path)
  return #inner > #outer and CompareStringOrdinal(inner, #outer, outer, #outer, 1) == 2
end

-- The folders from `path`'s parent up to, but not including, the first that exists; outermost
-- first. These are the folders that creating `path` creates.
local function missing_parents(path)
  local missing = {}
  local folder = parent_of(path)
  while folder and #folder > 3 and not exists(folder) do
    table.insert(missing, 1, folder)
    folder = parent_of(folder)
  end
  return missing
end

-- Calls visit(path, attributes) for every entry of `folder` but "." and "..".
local function for_each_entry(folder, visit)
  local data = RawBuffer.New(592)  -- WIN32_FIND_DATAW
  local find = FindFirstFileW(wide(folder .. "\\*"), data)
  if find == INVALID then return end
  repeat
    local name = data:OffsetGetAsWString(44)
    if name ~= "." and name ~= ".." then
      visit(folder .. "\\" .. name, data:OffsetGetAsUInt32(0))
    end
  until not FindNextFileW(find, data)
  FindClose(find)
end

-- Every folder below `folder` that is not a link, as a set of full paths.
local function folders_below(folder, found)
  found = found or {}
  for_each_entry(folder, function(path, attributes)
    if has(attributes, ATTRIBUTE_DIRECTORY) and not has(attributes, ATTRIBUTE_REPARSE_POINT) then
      found[path:lower()] = path
      folders_below(path, found)
    end
  end)
  return found
end

-- Files ---------------------------------------------------------------------------------------

-- Writes `text` as UTF-16 to an open file; false when the system refuses.
local function write_wide(handle, text)
  local data = wide(text)
  local written = RawBuffer.New(4)
  return WriteFile(handle, data, #data * 2, written, nil) and
         written:OffsetGetAsUInt32(0) == #data * 2
end

local function read_wide_file(path)
  local handle = CreateFileW(wide(path), GENERIC_READ, SHARE_READ_WRITE, nil, OPEN_EXISTING,
                             0, nil)
  if handle == INVALID then return nil end
  local size = GetFileSize(handle, nil)
  if size == INVALID then
    CloseHandle(handle)
    return nil
  end
  local data = RawBuffer.New(size + 2)
  local read = RawBuffer.New(4)
  local ok = ReadFile(handle, data, size, read, nil)
  CloseHandle(handle)
  if not ok or read:OffsetGetAsUInt32(0) ~= size then return nil end
  if data:OffsetGetAsUInt16(0) == 0xFEFF then return data:OffsetGetAsWString(2) end
  return data:OffsetGetAsWString(0)
end

local function file_size(path)
  local handle = CreateFileW(wide(path), GENERIC_READ, SHARE_READ_WRITE, nil, OPEN_EXISTING,
                             0, nil)
  if handle == INVALID then return 0 end
  local high = RawBuffer.New(4)
  local low = GetFileSize(handle, high)
  CloseHandle(handle)
  if low == INVALID then return 0 end
  return high:OffsetGetAsUInt32(0) * 4294967296 + low
end

-- Registry ------------------------------------------------------------------------------------

local function root_of(name)
  local root = ROOTS[name]
  if not root then error("qlmsetup: '" .. tostring(name) .. "' is no registry root", 3) end
  return root
end

-- Opens root\key for reading; the key's handle, or nil when it does not exist.
local function open_key(root, key)
  local handle = RawBuffer.New(4)
  if RegOpenKeyExW(root_of(root), wide(key), 0, KEY_READ, handle) ~= 0 then return nil end
  return handle:OffsetGetAsUInt32(0)
end

local function key_exists(root, key)
  local handle = open_key(root, key)
  if handle then RegCloseKey(handle) end
  return handle ~= nil
end

local function value_exists(root, key, name)
  local handle = open_key(root, key)
  if not handle then return false end
  local found = RegQueryValueExW(handle, wide(name), nil, nil, nil, nil) == 0
  RegCloseKey(handle)
  return found
end

-- Deletes root\key when it holds neither values nor subkeys; true when it is gone.
local function delete_key_if_empty(root, key)
  local handle = open_key(root, key)
  if not handle then return true end
  local subkeys, values = RawBuffer.New(4), RawBuffer.New(4)
  local status = RegQueryInfoKeyW(handle, nil, nil, nil, subkeys, nil, nil, values, nil, nil,
                                  nil, nil)
  RegCloseKey(handle)
  if status ~= 0 or subkeys:OffsetGetAsUInt32(0) ~= 0 or values:OffsetGetAsUInt32(0) ~= 0 then
    return false
  end
  return RegDeleteKeyW(root_of(root), wide(key)) == 0
end

-- The record ----------------------------------------------------------------------------------
-- "Uninstall.rec" is UTF-16 text with a byte-order mark: a header line, then one entry per
-- line with tab-separated fields, in the order the installation wrote them:
--   dir    <path>                  a folder the installation created
--   folder <path>                  the installation folder, removed when it is left empty
--   file   <path>                  a file the installation wrote (the record itself included)
--   key    <root> <key>            a registry key the installation created
--   value  <root> <key> <name>     a registry value the installation wrote
-- Each entry goes to the file the moment its item exists, with no buffering in the process,
-- so a record survives an installation that ends halfway.

local Record = {}
-- A name that is no method of a record is an error that names it, where a plain table would
-- give nil and the call fail with "attempt to call method".
Record.__index = function(_, name)
  local method = Record[name]
  if method == nil then error("qlmsetup: a record has no method '" .. tostring(name) .. "'", 2) end
  return method
end
--- The methods of every record, for scripts that add recipes of their own.
setup.Record = Record

local function append(record, fields)
  local line = table.concat(fields, "\t") .. "\r\n"
  local handle = CreateFileW(wide(record.path), FILE_APPEND_DATA, SHARE_READ_WRITE, nil,
                             OPEN_ALWAYS, ATTRIBUTE_NORMAL, nil)
  if handle == INVALID then
    error("qlmsetup: cannot write the install record " .. record.path)
  end
  local ok = write_wide(handle, line)
  CloseHandle(handle)
  if not ok then error("qlmsetup: cannot write the install record " .. record.path) end
end

-- Notes a folder the installation created, once.
local function note_folder(record, folder)
  local id = folder:lower()
  if record.noted[id] then return end
  record.noted[id] = true
  append(record, { "dir", folder })
end

-- Notes a file and, before it, the folders between it and the installation folder that the
-- installation created (those that did not exist when the record looked before writing).
local function note_file(record, path)
  local created = {}
  local folder = parent_of(path)
  while folder and is_inside(folder, record.folder) do
    if record.existing[folder:lower()] then break end
    table.insert(created, 1, folder)
    folder = parent_of(folder)
  end
  for _, dir in ipairs(created) do note_folder(record, dir) end
  append(record, { "file", path })
  record.files[#record.files + 1] = path
end

--- Opens the install record of `folder` (the installation folder, created when missing) for
--- appending, and notes the folder and the record itself. An earlier record in the folder (an
--- earlier installation of the product) is kept and added to.
function setup.OpenRecord(folder)
  assert(type(folder) == "string" and folder ~= "", "qlmsetup.OpenRecord: no installation folder")
  folder = full_path(folder)
  if #folder <= 3 then error("qlmsetup: refusing a drive root as installation folder: " .. folder, 2) end
  local record = setmetatable({ folder = folder, path = folder .. "\\" .. setup.RECORD_NAME,
                                noted = {}, files = {}, existing = {} }, Record)
  local created = missing_parents(folder .. "\\" .. setup.RECORD_NAME)
  if not Lua_CreateDirectory(folder) then
    error("qlmsetup: cannot create the installation folder " .. folder, 2)
  end
  record.existing = folders_below(folder)
  local fresh = not exists(record.path)
  if fresh then
    local handle = CreateFileW(wide(record.path), FILE_APPEND_DATA, SHARE_READ_WRITE, nil,
                               OPEN_ALWAYS, ATTRIBUTE_NORMAL, nil)
    local mark = RawBuffer.New(2)
    mark:OffsetSetAsUInt16(0, 0xFEFF)
    local written = RawBuffer.New(4)
    local ok = handle ~= INVALID and WriteFile(handle, mark, 2, written, nil)
    if handle ~= INVALID then CloseHandle(handle) end
    if not ok then error("qlmsetup: cannot create the install record " .. record.path, 2) end
    append(record, { RECORD_HEADER })
    -- Folders above the installation folder that the installation made (a new vendor folder)
    -- come first, so that they are looked at after the installation folder when it goes.
    for _, dir in ipairs(created) do
      if dir:lower() ~= folder:lower() then note_folder(record, dir) end
    end
    append(record, { "folder", folder })
    append(record, { "file", record.path })
  end
  return record
end

--- Extracts the payload resource (`resource`, normally "App.7z") into the installation folder
--- or into `destination` below it, noting every file and folder it creates. A file that cannot
--- be created (a running program, typically) is moved aside and created again, the old copy
--- deleted at the next restart; `onCreateError(path, code)` replaces that rule when given.
function Record:Extract(resource, destination, onCreateError)
  destination = destination and full_path(destination) or self.folder
  if not Lua_CreateDirectory(destination) then
    error("qlmsetup: cannot create the folder " .. destination, 2)
  end
  self.existing = folders_below(self.folder)
  local function on_create_error(path, code)
    if onCreateError then return onCreateError(path, code) end
    local aside = Lua_PathYetAnotherMakeUniqueName(path .. ".old")
    if aside ~= "" and Lua_RenameFile(path, aside) then
      Lua_DeleteFileAfterReboot(aside)
      append(self, { "file", aside })
      return 0
    end
    return 2
  end
  local ok = Lua_UnCompress7z(resource, destination, false,
                              function(path) note_file(self, path) end, on_create_error)
  -- Folders of the archive that hold no file reach no callback: they are found by looking,
  -- and noted parents first, so that the removal, going backwards, meets children first.
  local found = {}
  for id, path in pairs(folders_below(self.folder)) do
    if not self.existing[id] then found[#found + 1] = path end
  end
  table.sort(found, function(a, b) return a:lower() < b:lower() end)
  for _, path in ipairs(found) do note_folder(self, path) end
  self.existing = folders_below(self.folder)
  if not ok then
    error("qlmsetup: cannot extract the payload resource '" .. tostring(resource) .. "' into " ..
          destination, 2)
  end
end

--- Writes the executable's resource `name` of type `resourceType` to the file `path`.
function Record:ExtractResource(resourceType, name, path)
  path = full_path(Lua_ExpandEnv(path))
  self:CreateDirectory(parent_of(path))
  if not Lua_ExtractResource(resourceType, name, path) then
    error("qlmsetup: cannot write the resource " .. resourceType .. "/" .. name .. " to " .. path, 2)
  end
  note_file(self, path)
end

--- Copies the file `from` to `to` (a file path).
function Record:CopyFile(from, to)
  to = full_path(Lua_ExpandEnv(to))
  self:CreateDirectory(parent_of(to))
  if not Lua_CopyFile(from, to) then
    error("qlmsetup: cannot copy " .. from .. " to " .. to, 2)
  end
  note_file(self, to)
end

--- Creates `folder` with its missing parents, noting each one it creates.
function Record:CreateDirectory(folder)
  folder = full_path(Lua_ExpandEnv(folder))
  local created = missing_parents(folder .. "\\.")
  if not Lua_CreateDirectory(folder) then
    error("qlmsetup: cannot create the folder " .. folder, 2)
  end
  for _, dir in ipairs(created) do note_folder(self, dir) end
end

--- Creates the shortcut `link` (a .lnk path, variables such as %DESKTOP% allowed) to `target`.
function Record:CreateShortcut(target, link, arguments, description)
  link = full_path(Lua_ExpandEnv(link))
  local created = missing_parents(link)
  if not Lua_CreateShortcut(target, link, arguments or "", description) then
    error("qlmsetup: cannot create the shortcut " .. link .. " to " .. target, 2)
  end
  for _, dir in ipairs(created) do note_folder(self, dir) end
  append(self, { "file", link })
end

--- Writes a registry value as Lua_RegAdd does (always overwriting), noting the keys it had to
--- create and the value.
function Record:RegWrite(root, key, name, valueType, data)
  root_of(root)
  local created = {}
  local path = nil
  for part in key:gmatch("[^\\]+") do
    path = path and (path .. "\\" .. part) or part
    if #created > 0 or not key_exists(root, path) then created[#created + 1] = path end
  end
  -- Keys are noted before they are made, the value once it is there: a value that was not
  -- written is not the installation's to remove.
  for _, made in ipairs(created) do append(self, { "key", root, made }) end
  Lua_RegAdd(root, key, name, valueType, data, true)
  if not value_exists(root, key, name) then
    error("qlmsetup: cannot write the registry value " .. root .. "\\" .. key .. "\\" .. name, 2)
  end
  append(self, { "value", root, key, name })
end

--- The size of the files recorded so far, in KiB (as the list of installed programs counts).
function Record:InstalledSize()
  local bytes = 0
  for _, path in ipairs(self.files) do bytes = bytes + file_size(path) end
  return math.ceil(bytes / 1024)
end

--- Registers the product in the list of installed programs, under
--- Software\Microsoft\Windows\CurrentVersion\Uninstall\<info.id> of info.root (default HKLM).
--- info: id, name, uninstaller (the uninstaller's path), and optionally version, publisher,
--- icon (default: the uninstaller), root.
function Record:RegisterProduct(info)
  assert(type(info) == "table" and info.id and info.name and info.uninstaller,
         "qlmsetup.RegisterProduct: id, name and uninstaller are needed")
  local root = info.root or "HKLM"
  local key = UNINSTALL_KEY .. info.id
  local uninstaller = '"' .. info.uninstaller .. '"'
  self:RegWrite(root, key, "DisplayName", "REG_SZ", info.name)
  self:RegWrite(root, key, "UninstallString", "REG_SZ", uninstaller)
  self:RegWrite(root, key, "QuietUninstallString", "REG_SZ", uninstaller .. " /UninstallSilent true")
  self:RegWrite(root, key, "DisplayIcon", "REG_SZ", info.icon or info.uninstaller)
  self:RegWrite(root, key, "InstallLocation", "REG_SZ", self.folder)
  self:RegWrite(root, key, "EstimatedSize", "REG_DWORD", self:InstalledSize())
  self:RegWrite(root, key, "NoModify", "REG_DWORD", 1)
  self:RegWrite(root, key, "NoRepair", "REG_DWORD", 1)
  if info.version then self:RegWrite(root, key, "DisplayVersion", "REG_SZ", info.version) end
  if info.publisher then self:RegWrite(root, key, "Publisher", "REG_SZ", info.publisher) end
end

--- Removes the product's entry from the list of installed programs.
function setup.UnregisterProduct(id, root)
  assert(type(id) == "string" and id ~= "", "qlmsetup.UnregisterProduct: no product id")
  Lua_RegDel(root or "HKLM", UNINSTALL_KEY .. id)
  if key_exists(root or "HKLM", UNINSTALL_KEY .. id) then
    error("qlmsetup: cannot remove the registry key " .. (root or "HKLM") .. "\\" ..
          UNINSTALL_KEY .. id, 2)
  end
end

-- Processes -----------------------------------------------------------------------------------

-- The executable names among the files a record names, but for the name of the program that
-- runs the script: the uninstaller's copy carries the name of the original, which waits for it.
local function recorded_programs(entries)
  local own = (Lua_GetModuleFileName() or ""):match("([^\\/]+)$") or ""
  local names, seen = {}, { [own:lower()] = true }
  for _, entry in ipairs(entries) do
    if entry[1] == "file" then
      local name = entry[2]:match("([^\\/]+)$")
      if name and name:lower():match("%.exe$") and not seen[name:lower()] then
        seen[name:lower()] = true
        names[#names + 1] = name
      end
    end
  end
  return names
end

local read_record

--- Ends every running program whose image file lies inside `folder`, among those named in
--- `names` (executable file names such as "Product.exe"; by default every program that the
--- folder's install record names, but for the program that runs the script). A program of the
--- same name elsewhere is left alone, and so is the process that runs the script. Returns the
--- number of processes ended.
function setup.EndProcessesIn(folder, names)
  folder = full_path(folder)
  if not names then
    local entries = read_record(folder, true)
    names = entries and recorded_programs(entries) or {}
  end
  local ended = 0
  local self = GetCurrentProcessId()
  for _, name in ipairs(names) do
    for _, pid in ipairs({ Lua_GetProcessId(name) }) do
      local image = pid ~= -1 and pid ~= self and Lua_GetImagePathByPid(pid)
      if image and is_inside(full_path(image), folder) then
        if not Lua_TaskKill(pid, nil) then
          error("qlmsetup: cannot end " .. image .. " (process " .. pid .. ")", 2)
        end
        ended = ended + 1
      end
    end
  end
  return ended
end

-- Removal -------------------------------------------------------------------------------------

-- Reads the record of `folder` into a list of entries (lists of fields); nil when there is
-- none and `optional` is set.
read_record = function(folder, optional)
  local path = folder .. "\\" .. setup.RECORD_NAME
  local text = read_wide_file(path)
  if not text then
    if optional then return nil end
    error("qlmsetup: there is no install record " .. path .. ": nothing was removed", 3)
  end
  local entries = {}
  for line in text:gmatch("[^\r\n]+") do
    local fields = {}
    for field in (line .. "\t"):gmatch("([^\t]*)\t") do fields[#fields + 1] = field end
    entries[#entries + 1] = fields
  end
  if not entries[1] or entries[1][1] ~= RECORD_HEADER then
    error("qlmsetup: " .. path .. " is no install record: nothing was removed", 3)
  end
  table.remove(entries, 1)
  return entries
end

-- True when a folder between `path` and the installation folder is a link: what lies behind
-- it was not written there by the installation.
local function behind_link(path, folder)
  if not is_inside(path, folder) then return false end
  local parent = parent_of(path)
  while parent and is_inside(parent, folder) do
    if setup.IsLink(parent) then return true end
    parent = parent_of(parent)
  end
  return false
end

local function remove_file(path, folder, result)
  local attributes = attributes_of(path)
  if attributes == INVALID or behind_link(path, folder) then return end
  if setup.IsLink(path) then
    if has(attributes, ATTRIBUTE_DIRECTORY) then RemoveDirectoryW(wide(path)) else DeleteFileW(wide(path)) end
    return
  end
  if has(attributes, ATTRIBUTE_DIRECTORY) then return end
  if has(attributes, ATTRIBUTE_READONLY) then SetFileAttributesW(wide(path), ATTRIBUTE_NORMAL) end
  local deleted, code = DeleteFileW(wide(path))
  if deleted or code == ERROR_FILE_NOT_FOUND or code == ERROR_PATH_NOT_FOUND then
    result.removed = result.removed + 1
  elseif Lua_DeleteFileAfterReboot(path) then
    -- In use: the system deletes it at the next restart, and its folders after it.
    result.atRestart[#result.atRestart + 1] = path
  else
    error("qlmsetup: cannot delete " .. path .. " (error " .. tostring(code) .. ")", 3)
  end
end

local function holds_file_removed_at_restart(folder, result)
  for _, path in ipairs(result.atRestart) do
    if is_inside(path, folder) then return true end
  end
  return false
end

-- RemoveDirectoryW removes only an empty folder, or a link as itself.
local function remove_folder(path, folder, result)
  if not exists(path) or behind_link(path, folder) then return end
  if RemoveDirectoryW(wide(path)) then return end
  if holds_file_removed_at_restart(path, result) then
    Lua_DeleteFileAfterReboot(path)
    result.atRestart[#result.atRestart + 1] = path
  else
    result.kept[#result.kept + 1] = path
  end
end

--- Removes what the install record of `folder` names, in reverse order of writing: files
--- (a file in use is deleted at the next restart), registry values, and the folders and keys
--- the installation created when nothing else is left in them; the installation folder last,
--- when it is empty. Nothing the record does not name is touched. Raises an error when the
--- folder has no record. Returns a summary: removed (files), kept (folders left because they
--- still hold something), atRestart (paths left for the next restart).
function setup.RemoveRecorded(folder)
  folder = full_path(folder)
  if setup.IsLink(folder) then
    error("qlmsetup: the installation folder " .. folder .. " is a link: nothing was removed", 2)
  end
  local entries = read_record(folder, false)
  local result = { removed = 0, kept = {}, atRestart = {} }
  for i = #entries, 1, -1 do
    local kind, a, b, c = entries[i][1], entries[i][2], entries[i][3], entries[i][4]
    if kind == "file" then
      remove_file(a, folder, result)
    elseif kind == "dir" or kind == "folder" then
      remove_folder(a, folder, result)
    elseif kind == "value" then
      if ROOTS[a] then Lua_RegDel(a, b, c) end
    elseif kind == "key" then
      if ROOTS[a] then delete_key_if_empty(a, b) end
    end
  end
  return result
end

return setup
