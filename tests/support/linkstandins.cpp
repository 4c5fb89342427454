/*
 * Makes ordinary files and folders pass for links in tests. Mark stores an item's volume serial
 * number and file index, so a mark follows the item even if it is renamed or moved. The
 * constructor installs IsMarked as the link probe, which runs the optional hook first and then
 * answers from the stored set. All state is global, so any instance's destructor clears every mark
 * and the hook.
 */
#include "linkstandins.h"

#include <set>
#include <utility>

#include "anchoredfolder.h"

namespace {

using Identity = std::pair<DWORD, ULONGLONG>;  // volume serial number, file index

std::set<Identity> g_marked;
std::function<void(HANDLE)> g_hook;

bool IdentityOf(HANDLE item, Identity* identity) {
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!GetFileInformationByHandle(item, &info)) return false;
  *identity = {info.dwVolumeSerialNumber,
               (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  return true;
}

// Backup semantics let folders open as well as files, and open-reparse-point opens an item itself
// rather than what it points to; read-attributes with full sharing keeps the open from getting in
// the way of the code under test.
HANDLE OpenItem(const std::wstring& path) {
  return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool IsMarked(HANDLE item) {
  if (g_hook) g_hook(item);
  Identity identity;
  return IdentityOf(item, &identity) && g_marked.count(identity) != 0;
}

}  // namespace

LinkStandIns::LinkStandIns() { SetLinkProbeForTesting(IsMarked); }

LinkStandIns::~LinkStandIns() {
  SetLinkProbeForTesting(nullptr);
  g_marked.clear();
  g_hook = nullptr;
}

bool LinkStandIns::Mark(const std::wstring& path) {
  HANDLE item = OpenItem(path);
  if (item == INVALID_HANDLE_VALUE) return false;
  Identity identity;
  const bool known = IdentityOf(item, &identity);
  if (known) g_marked.insert(identity);
  CloseHandle(item);
  return known;
}

void LinkStandIns::OnLook(std::function<void(HANDLE item)> hook) { g_hook = std::move(hook); }

bool SameItem(HANDLE item, const std::wstring& path) {
  HANDLE other = OpenItem(path);
  if (other == INVALID_HANDLE_VALUE) return false;
  Identity a, b;
  const bool same = IdentityOf(item, &a) && IdentityOf(other, &b) && a == b;
  CloseHandle(other);
  return same;
}
