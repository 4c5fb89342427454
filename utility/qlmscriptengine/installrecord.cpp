/*
 * Reads and writes the lines of the install record. RecordLine joins fields with tabs and ends the
 * line with CR LF. ParseRecord takes the raw bytes as UTF-16 and drops a leading byte-order mark.
 * It refuses the text unless the header comes before any entry, and keeps each later line whose
 * kind has the right field count.
 */
#include "installrecord.h"

#include <cstring>

#include "stringconv.h"

const wchar_t kRecordName[] = L"Uninstall.rec";
const char kRecordHeader[] = "QLMSetup record 1";

namespace {

// The number of fields after the kind.
size_t FieldCount(const std::wstring& kind) {
  if (kind == L"dir" || kind == L"folder" || kind == L"file") return 1;
  if (kind == L"key") return 2;
  if (kind == L"value") return 3;
  return 0;
}

// Always returns at least one part: "a\tb\t" gives "a", "b" and an empty last part, so parts[0]
// exists even for a line with no tab.
std::vector<std::wstring> SplitTabs(const std::wstring& line) {
  std::vector<std::wstring> parts;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find(L'\t', start);
    parts.push_back(
        line.substr(start, tab == std::wstring::npos ? std::wstring::npos : tab - start));
    if (tab == std::wstring::npos) return parts;
    start = tab + 1;
  }
}

}  // namespace

bool IsRecordField(const std::wstring& text) {
  return text.find_first_of(L"\t\r\n") == std::wstring::npos;
}

std::wstring RecordLine(const std::vector<std::wstring>& fields) {
  std::wstring line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i != 0) line += L'\t';
    line += fields[i];
  }
  return line + L"\r\n";
}

bool ParseRecord(const std::string& bytes, std::vector<RecordEntry>& entries,
                 std::wstring& reason) {
  entries.clear();
  if (bytes.size() % 2 != 0) {
    reason = L"is no install record (not UTF-16 text)";
    return false;
  }
  std::wstring text(bytes.size() / 2, L'\0');
  // The bytes are copied as they lie, two per wchar_t, so the text is read as little-endian
  // UTF-16.
  if (!text.empty()) std::memcpy(&text[0], bytes.data(), bytes.size());
  if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
  bool header = true;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(L"\r\n", start);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring line = text.substr(start, end - start);
    // Steps past one break character only; the LF of a CR LF pair then starts an empty line, which
    // is skipped below.
    start = end + 1;
    if (line.empty()) continue;
    if (header) {
      if (line != Utf8ToWide(kRecordHeader)) {
        reason = L"is no install record";
        return false;
      }
      header = false;
      continue;
    }
    std::vector<std::wstring> parts = SplitTabs(line);
    const size_t count = FieldCount(parts[0]);
    // Example: "key\tHKLM\tSoftware\\X" splits into 3 parts and FieldCount gives 2, so it is kept;
    // "key\tHKLM" has 2 parts and is passed over.
    if (count == 0 || parts.size() != count + 1) continue;
    RecordEntry entry;
    entry.kind = parts[0];
    entry.fields.assign(parts.begin() + 1, parts.end());
    entries.push_back(entry);
  }
  // A text with no non-empty line, an empty one included, never met the header and is refused.
  if (header) {
    reason = L"is no install record";
    return false;
  }
  return true;
}
