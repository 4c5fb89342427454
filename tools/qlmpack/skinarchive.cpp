/*
 * Turns a skin into the ZIP bytes the installer carries and reads back the globals named in its
 * markup. BuildSkinArchive passes a file through unchanged. A folder it zips in memory through
 * ZipMemory, with entries sorted by name and one fixed timestamp, so the same folder always gives
 * the same bytes. SkinGlobals opens those bytes with the same in-memory functions, reads each
 * unencrypted .xml entry and collects every quoted userdata= value.
 */
#include "skinarchive.h"

#include <unzip.h>
#include <zip.h>

#include <algorithm>
#include <vector>

#include "hostfs.h"
#include "zipmemory.h"

namespace {

// Bit 11 of the ZIP general-purpose flags marks entry names as UTF-8, and bit 0 marks an encrypted
// entry.
constexpr uLong kUtf8NamesFlag = 1 << 11;
constexpr uLong kEncryptedFlag = 1;
constexpr size_t kMaxEntryName = 1024;

bool ZipFolder(const std::string& folder, std::string& archive,
               std::vector<std::string>& warnings, std::string& error) {
  std::vector<TreeEntry> entries;
  std::vector<std::string> leftOut;
  if (!ListTree(folder, entries, leftOut, error)) return false;
  // Links that ListTree leaves out do not fail the build; each one only adds a warning.
  for (const std::string& link : leftOut) warnings.push_back(LeftOutLinkWarning("skin", link));
  // Sorting by name makes the entry order independent of the order ListTree returns.
  std::sort(entries.begin(), entries.end(),
            [](const TreeEntry& a, const TreeEntry& b) { return a.name < b.name; });
  archive.clear();
  ZipMemory memory(archive);
  zipFile zip = zipOpen2_64("skin", APPEND_STATUS_CREATE, nullptr, memory.Functions());
  if (zip == nullptr) {
    error = "cannot create the skin archive";
    return false;
  }
  zip_fileinfo info = {};
  info.tmz_date.tm_year = 2000;  // fixed, so that equal skins give equal archives
  info.tmz_date.tm_mday = 1;
  bool ok = true;
  for (const TreeEntry& entry : entries) {
    // Folders get no entry of their own, so an empty folder leaves nothing in the archive.
    if (entry.folder) continue;
    std::string bytes;
    if (!ReadWholeFile(entry.path, bytes, error)) {
      ok = false;
      break;
    }
    // A window of -MAX_WBITS asks for raw deflate, the form that ZIP stores, and the last argument
    // sets the UTF-8 name flag.
    if (zipOpenNewFileInZip4(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                             Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                             Z_DEFAULT_STRATEGY, nullptr, 0, 0, kUtf8NamesFlag) != ZIP_OK ||
        zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) != ZIP_OK ||
        zipCloseFileInZip(zip) != ZIP_OK) {
      error = "cannot add " + entry.path + " to the skin archive";
      ok = false;
      break;
    }
  }
  // zipClose runs even after a failure, so the handle is always released. Its error replaces the
  // message only when nothing failed before, which keeps the first error.
  if (zipClose(zip, nullptr) != ZIP_OK && ok) {
    error = "cannot finish the skin archive";
    ok = false;
  }
  return ok;
}

// The ".xml" suffix is matched case-insensitively, folding ASCII only. At least one character must
// come before the suffix, so a name that is just ".xml" is not markup.
bool IsMarkup(const char* name) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".xml") == 0;
}

// The markup is scanned as raw text for `userdata=` followed directly by a quote;
// userdata="opt_icons" adds opt_icons. A space before the quote or an unquoted value is skipped,
// and a quote that never closes adds nothing.
void AddUserData(const std::string& markup, std::set<std::string>& globals) {
  static const std::string kAttribute = "userdata=";
  for (size_t at = markup.find(kAttribute); at != std::string::npos;
       at = markup.find(kAttribute, at + 1)) {
    const size_t open = at + kAttribute.size();
    if (open >= markup.size() || (markup[open] != '"' && markup[open] != '\'')) continue;
    const size_t close = markup.find(markup[open], open + 1);
    if (close != std::string::npos) globals.insert(markup.substr(open + 1, close - open - 1));
  }
}

}  // namespace

bool BuildSkinArchive(const std::string& path, std::string& archive,
                      std::vector<std::string>& warnings, std::string& error) {
  switch (KindOfPath(path)) {
    case PathKind::kFolder: return ZipFolder(path, archive, warnings, error);
    // A skin given as a file is taken as the archive without any check. If it is not a ZIP,
    // SkinGlobals later finds no globals in it.
    case PathKind::kFile: return ReadWholeFile(path, archive, error);
    default: error = "skin not found: " + path; return false;
  }
}

std::set<std::string> SkinGlobals(std::string archive) {
  std::set<std::string> globals;
  ZipMemory memory(archive);
  unzFile zip = unzOpen2_64("skin", memory.Functions());
  if (zip == nullptr) return globals;
  // When an entry's info cannot be read or the entry cannot be opened, it is skipped silently and
  // the loop goes on to the next entry.
  for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
    unz_file_info64 info;
    char name[kMaxEntryName];
    // Encrypted entries are skipped before opening, because reading them would need a password.
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK ||
        (info.flag & kEncryptedFlag) || !IsMarkup(name) || unzOpenCurrentFile(zip) != UNZ_OK) {
      continue;
    }
    std::string markup;
    char buffer[1 << 14];
    int read;
    while ((read = unzReadCurrentFile(zip, buffer, sizeof(buffer))) > 0) markup.append(buffer, read);
    unzCloseCurrentFile(zip);
    AddUserData(markup, globals);
  }
  unzClose(zip);
  return globals;
}
