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
-- failed, so that an installation stops at its first failure; the installer then undoes
-- everything the installation changed. An installation over an earlier one (an upgrade, or a
-- repair of the same version) writes a new record and, once it is complete, removes what the
-- earlier installation wrote and this one did not.

local setup = {}
-- The host's half of the library: the record's file, the confined removal, completion steps.
local core = require "qlmsetup.core"

setup.RECORD_NAME = "Uninstall.rec"
local UNINSTALL_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
-- The files that the uninstaller runs and obeys, besides the record and the uninstaller.
local UNINSTALL_CHUNKS = { "Global_var.luac", "UninstScript.luac" }

-- Windows calls that no installation function makes, through the foreign-call facility. ------

local kernel32 = GLibTab.kernel32
local advapi32 = GLibTab.advapi32

local function import(library, name, result)
  local call = library:Get(name, result)
  if not call then error("qlmsetup: the system function " .. name .. " is missing", 2) end
  return call
end

local GetFileAttributesW = import(kernel32, "GetFileAttributesW", "uint")
local CreateFileW = import(kernel32, "CreateFileW", "uint")
local GetFileSize = import(kernel32, "GetFileSize", "uint")
local CloseHandle = import(kernel32, "CloseHandle", "bool")
local FindFirstFileW = import(kernel32, "FindFirstFileW", "uint")
local FindNextFileW = import(kernel32, "FindNextFileW", "bool")
local FindClose = import(kernel32, "FindClose", "bool")
local GetFullPathNameW = import(kernel32, "GetFullPathNameW", "uint")
local CompareStringOrdinal = import(kernel32, "CompareStringOrdinal", "int")
local RegOpenKeyExW = import(advapi32, "RegOpenKeyExW", "int")
local RegQueryValueExW = import(advapi32, "RegQueryValueExW", "int")
local RegCloseKey = import(advapi32, "RegCloseKey", "int")

local INVALID = 4294967295           -- INVALID_HANDLE_VALUE and INVALID_FILE_ATTRIBUTES
local ATTRIBUTE_DIRECTORY = 0x10
local ATTRIBUTE_REPARSE_POINT = 0x400
local GENERIC_READ = -2147483648     -- 0x80000000 as the signed word the call passes
local SHARE_READ_WRITE = 3
local OPEN_EXISTING = 3
local KEY_READ = 0x20019

-- Predefined registry roots as the signed words the calls pass, by the names Lua_RegAdd takes.
local ROOTS = {
  HKCR = -2147483648, HKCU = -2147483647, HKLM = -2147483646, HKU = -2147483645,
  HKCC = -2147483643,
}

local function wide(text) return WString.New(nil, text) end

local function has(attributes, bit) return bit32.band(attributes, bit) ~= 0 end

local function attributes_of(path) return (GetFileAttributesW(wide(path))) end

local function exists(path) return attributes_of(path) ~= INVALID end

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

-- The record ----------------------------------------------------------------------------------
-- "Uninstall.rec" is UTF-16 text with a byte-order mark: a header line, then one entry per
-- line with tab-separated fields, in the order the installation wrote them:
--   dir    <path>                  a folder the installation created
--   folder <path>                  the installation folder, removed when it is left empty
--   file   <path>                  a file the installation wrote (the record itself included)
--   key    <root> <key>            a registry key the installation created
--   value  <root> <key> <name>     a registry value the installation wrote
-- Each entry goes to the file the moment its item exists, with no buffering in the process,
-- so a record survives an installation that ends halfway. A name that holds a tab or a line
-- break cannot be recorded: the step that would write it fails.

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

-- Records opened by this run, by their folder in lower case: opening one again goes on with it.
local opened = {}

-- Identity of an entry: its kind and fields, paths in their comparable form, without regard
-- to case. An earlier installation's entry with the identity of one of this installation's
-- names the same item.
local function identity(entry)
  local parts = { entry[1] }
  for i = 2, #entry do
    local field = entry[i]
    if (entry[1] == "file" or entry[1] == "dir" or entry[1] == "folder") and i == 2 then
      field = core.Canonical(field)
    end
    parts[#parts + 1] = field:lower()
  end
  return table.concat(parts, "\t")
end

local function reseal(record)
  if not record.sealed then return end
  local product = record.product
  local integrity = core.Integrity(record.folder, setup.RECORD_NAME, UNINSTALL_CHUNKS[1],
                                   UNINSTALL_CHUNKS[2], product.program)
  Lua_RegAdd(product.root, product.key, core.INTEGRITY_VALUE, "REG_SZ", integrity, true)
end

local function append(record, fields)
  core.Append(record.path, table.unpack(fields))
  record.entries[#record.entries + 1] = fields
  -- After the installation is complete, the hash kept for the uninstaller follows the record.
  reseal(record)
end

-- Notes a registry key the installation created, once.
local function note_key(record, root, key)
  local id = "key\t" .. root .. "\t" .. key:lower()
  if record.noted[id] then return end
  record.noted[id] = true
  append(record, { "key", root, key })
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

-- Removes what the earlier installations that this one replaces wrote and this one did not:
-- the files, shortcuts, registry values and keys of the old version, under the same
-- confinement as an uninstall. A user's files are named by no record and stay.
local function remove_superseded(record)
  if #record.superseded == 0 then return end
  local written = {}
  for _, entry in ipairs(record.entries) do written[identity(entry)] = true end
  for _, earlier in ipairs(record.superseded) do
    local stale = {}
    for _, entry in ipairs(earlier.entries) do
      if not written[identity(entry)] then stale[#stale + 1] = entry end
    end
    -- The product's shortcuts and keys are this installation's to tidy, wherever the earlier
    -- one lay.
    local result = core.RemoveEntries(earlier.folder, stale, true)
    Lua_Logout(string.format("qlmsetup: %d files of the earlier installation in %s removed",
                             result.removed, earlier.folder))
  end
end

-- The completion step of a record: run once the installation's hooks are done, before the
-- installation becomes permanent.
local function complete(record)
  remove_superseded(record)
  local product = record.product
  if product and product.root == "HKLM" then
    -- The uninstall entry keeps the hashes of what the elevated uninstaller will run and
    -- obey; the value is in the record before the hashes are taken, so that it goes too.
    append(record, { "value", product.root, product.key, core.INTEGRITY_VALUE })
    record.sealed = true
    reseal(record)
  end
end

-- An earlier installation that this one replaces: its folder's record, when it can be trusted.
-- The folders and keys it created count as created by this installation where this one uses
-- them, so that the new record names them and the uninstall removes them too.
local function supersede(record, folder)
  local entries = core.ReadRecord(folder, true)
  if not entries then return end
  record.superseded[#record.superseded + 1] = { folder = folder, entries = entries }
  for _, entry in ipairs(entries) do
    if entry[1] == "dir" or entry[1] == "folder" or entry[1] == "key" then
      record.inherited[identity(entry)] = true
    end
  end
end

-- Whether the earlier installation created the folder, or the key below root.
local function inherited_folder(record, folder)
  return record.inherited[identity({ "dir", folder })] or
         record.inherited[identity({ "folder", folder })]
end

local function inherited_key(record, root, key)
  return record.inherited[identity({ "key", root, key })]
end

-- The folders between `path` and the first folder above it that was there before the
-- installations of the product; outermost first. These are the folders that creating `path`
-- creates, or that an earlier installation of the product created.
local function created_parents(record, path)
  local created = {}
  local folder = parent_of(path)
  while folder and #folder > 3 and folder:lower() ~= record.folder:lower() and
        (not exists(folder) or inherited_folder(record, folder)) do
    table.insert(created, 1, folder)
    folder = parent_of(folder)
  end
  return created
end

-- The folders below the installation folder that were there before the installations of
-- the product, as a set by lower-case path.
local function existing_folders(record)
  local found = folders_below(record.folder)
  for id, path in pairs(found) do
    if inherited_folder(record, path) then found[id] = nil end
  end
  return found
end

--- Opens the install record of `folder` (the installation folder, created when missing) and
--- notes the folder and the record itself. An earlier installation's record there (or in the
--- folder of the product's registered installation) is replaced: what it names and this
--- installation does not write is removed once the installation is complete.
function setup.OpenRecord(folder)
  assert(type(folder) == "string" and folder ~= "", "qlmsetup.OpenRecord: no installation folder")
  folder = full_path(folder)
  if #folder <= 3 then error("qlmsetup: refusing a drive root as installation folder: " .. folder, 2) end
  local earlier = opened[folder:lower()]
  if earlier and exists(earlier.path) then return earlier end
  local record = setmetatable({ folder = folder, path = folder .. "\\" .. setup.RECORD_NAME,
                                noted = {}, files = {}, existing = {}, entries = {},
                                superseded = {}, inherited = {}, product = false,
                                sealed = false }, Record)
  local created = missing_parents(folder .. "\\" .. setup.RECORD_NAME)
  if not Lua_CreateDirectory(folder) then
    error("qlmsetup: cannot create the installation folder " .. folder, 2)
  end
  if setup.IsLink(folder) then
    error("qlmsetup: the installation folder " .. folder .. " is a link", 2)
  end
  core.Harden(folder)
  supersede(record, folder)
  local registered = global_installed_path
  if type(registered) == "string" and registered ~= "" and
     full_path(registered):lower() ~= folder:lower() then
    supersede(record, full_path(registered))
  end
  record.existing = existing_folders(record)
  core.CreateRecord(record.path)
  -- Folders above the installation folder that the installation made (a vendor folder, or
  -- the folders the installer window made for the chosen one) come first, so that they are
  -- looked at after the installation folder when it goes.
  local above = {}
  local parent = parent_of(folder)
  while parent and #parent > 3 do
    table.insert(above, 1, parent)
    parent = parent_of(parent)
  end
  local made = {}
  for _, dir in ipairs(created) do made[dir:lower()] = true end
  for _, dir in ipairs(above) do
    if made[dir:lower()] or core.CreatedFolder(dir) or inherited_folder(record, dir) then
      note_folder(record, dir)
    end
  end
  append(record, { "folder", folder })
  append(record, { "file", record.path })
  opened[folder:lower()] = record
  core.OnComplete(function() complete(record) end)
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
  self.existing = existing_folders(self)
  local before = folders_below(self.folder)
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
  -- An earlier installation's folder that this payload has too is this installation's now.
  local found = {}
  for id, path in pairs(folders_below(self.folder)) do
    if not before[id] or (inherited_folder(self, path) and core.ReachedFolder(path)) then
      found[#found + 1] = path
    end
  end
  table.sort(found, function(a, b) return a:lower() < b:lower() end)
  for _, path in ipairs(found) do note_folder(self, path) end
  self.existing = existing_folders(self)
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
  local created = created_parents(self, folder .. "\\.")
  if not Lua_CreateDirectory(folder) then
    error("qlmsetup: cannot create the folder " .. folder, 2)
  end
  for _, dir in ipairs(created) do note_folder(self, dir) end
end

--- Creates the shortcut `link` (a .lnk path, variables such as %DESKTOP% allowed) to `target`.
function Record:CreateShortcut(target, link, arguments, description)
  link = full_path(Lua_ExpandEnv(link))
  local created = created_parents(self, link)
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
  -- Checked before anything is written: the record could not name such a key or value.
  if tostring(key):find("[\t\r\n]") or tostring(name):find("[\t\r\n]") then
    error("qlmsetup: a name with a tab or line break cannot be recorded: " .. key .. "\\" .. name, 2)
  end
  local created = {}
  local path = nil
  for part in key:gmatch("[^\\]+") do
    path = path and (path .. "\\" .. part) or part
    if #created > 0 or not key_exists(root, path) or inherited_key(self, root, path) then
      created[#created + 1] = path
    end
  end
  -- Keys are noted before they are made, the value once it is there: a value that was not
  -- written is not the installation's to remove.
  for _, made in ipairs(created) do note_key(self, root, made) end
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
  -- The installer finds an installed version by global_product_id, and the uninstall removes
  -- the entry of that name only: another name would be an entry nobody finds or removes.
  if type(global_product_id) == "string" and global_product_id ~= "" and
     info.id ~= global_product_id then
    error("qlmsetup: the product is registered as '" .. tostring(info.id) ..
          "', but global_product_id is '" .. global_product_id .. "'", 2)
  end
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
  -- The uninstaller that the entry starts, when it lies in the installation folder, is one of
  -- the files whose hashes the entry keeps.
  local program = full_path(info.uninstaller)
  self.product = { root = root, key = key,
                   program = parent_of(program):lower() == self.folder:lower() and
                             program:match("([^\\]+)$") or nil }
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
  -- The host checks and ends each process through one handle, comparing long paths.
  local ended, image = core.EndProcessesIn(folder, names)
  if not ended then error("qlmsetup: cannot end " .. image, 2) end
  return ended
end

-- Removal -------------------------------------------------------------------------------------

-- Reads the record of `folder` into a list of entries (lists of fields, the kind first); nil
-- when there is none, or it cannot be trusted, and `optional` is set.
read_record = function(folder, optional)
  return core.ReadRecord(folder, optional)
end

--- Removes what the install record of `folder` names, in reverse order of writing: files
--- (a file in use is deleted at the next restart), registry values, and the folders and keys
--- the installation created when nothing else is left in them; the installation folder last,
--- when it is empty. Only what the product owns is touched, whatever the record says: paths
--- inside the folder, its shortcuts in the start-menu and desktop folders, values and keys
--- under its own key and its uninstall entry; the rest is skipped. Raises an error when the
--- folder has no record, or one that an elevated uninstall cannot trust. Returns a summary:
--- removed (files), kept (folders left because they still hold something), atRestart (paths
--- left for the next restart), skipped (entries outside the product, left alone).
function setup.RemoveRecorded(folder)
  folder = full_path(folder)
  if setup.IsLink(folder) then
    error("qlmsetup: the installation folder " .. folder .. " is a link: nothing was removed", 2)
  end
  return core.RemoveEntries(folder, core.ReadRecord(folder, false))
end

return setup
