// "Uninstall.rec", the install record: what an installation wrote, for its uninstall to remove
// exactly that. UTF-16 text with a byte-order mark: the header line, then one entry per line
// with tab-separated fields, in the order written:
//   dir    <path>                  a folder the installation created
//   folder <path>                  the installation folder, removed when it is left empty
//   file   <path>                  a file the installation wrote (the record itself included)
//   key    <root> <key>            a registry key the installation created
//   value  <root> <key> <name>     a registry value the installation wrote
// No field can hold a tab or a line break: such a name is refused when it would be recorded,
// so no entry can forge another.
#pragma once
#include <string>
#include <vector>

extern const wchar_t kRecordName[];  // "Uninstall.rec"
extern const char kRecordHeader[];   // "QLMSetup record 1"

struct RecordEntry {
  std::wstring kind;
  std::vector<std::wstring> fields;
};

// False when the text cannot be a field (it holds a tab or a line break).
bool IsRecordField(const std::wstring& text);

// The entries of a record's bytes; false (with the reason) when the bytes are no record.
// Lines of unknown kinds or with the wrong number of fields are passed over.
bool ParseRecord(const std::string& bytes, std::vector<RecordEntry>& entries, std::wstring& reason);

// The line of an entry, UTF-16 with its line end.
std::wstring RecordLine(const std::vector<std::wstring>& fields);
