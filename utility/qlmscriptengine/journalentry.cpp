/*
 * Turns journal entries into UTF-8 lines and back. Both directions use the kKinds table for each
 * kind's name and field count. FormatJournalLine escapes every field; ParseJournalLine splits on
 * tabs, checks the count against the table and reverses the escape.
 */
#include "journalentry.h"

#include "stringconv.h"

const char kJournalHeader[] = "QLMInstaller journal 1";

namespace {

struct KindName {
  JournalKind kind;
  const char* name;
  size_t fields;
};

// UndoJournalEntry and DiscardJournalBackup index fields by these counts, so a parsed entry always
// has exactly as many as listed here.
const KindName kKinds[] = {
    {JournalKind::kFolder, "folder", 1},
    {JournalKind::kFile, "file", 1},
    {JournalKind::kAside, "aside", 2},
    {JournalKind::kCopy, "copy", 2},
    {JournalKind::kMoved, "moved", 2},
    {JournalKind::kRemovedFolder, "removedfolder", 1},
    {JournalKind::kKey, "key", 2},
    {JournalKind::kValue, "value", 5},
    {JournalKind::kRemovedKey, "removedkey", 2},
    {JournalKind::kRestart, "restart", 1},
    {JournalKind::kSecurity, "security", 2},
    {JournalKind::kBackupFolder, "backupfolder", 1},
    {JournalKind::kCommitted, "committed", 0},
};

const KindName* FindKind(JournalKind kind) {
  for (const KindName& entry : kKinds) {
    if (entry.kind == kind) return &entry;
  }
  return nullptr;
}

void AppendEscaped(std::string& line, const std::string& field) {
  static const char kHex[] = "0123456789ABCDEF";
  for (char c : field) {
    if (c == '\t' || c == '\n' || c == '\r' || c == '%') {
      line += '%';
      // Example: '%' (0x25) becomes "%25" and a tab (0x09) "%09"; every other byte, UTF-8
      // multibyte ones included, passes unchanged.
      line += kHex[(c >> 4) & 0xF];
      line += kHex[c & 0xF];
    } else {
      line += c;
    }
  }
}

int HexValue(char c) {
  // Only upper-case digits count, the case AppendEscaped writes, so "%0a" is rejected.
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unescape(const std::string& field, std::string& text) {
  text.clear();
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '%') {
      text += field[i];
      continue;
    }
    // A '%' without two hex digits after it, as in a field ending "%4", makes the whole line
    // invalid.
    const int high = i + 1 < field.size() ? HexValue(field[i + 1]) : -1;
    const int low = i + 2 < field.size() ? HexValue(field[i + 2]) : -1;
    if (high < 0 || low < 0) return false;
    text += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

}  // namespace

std::string FormatJournalLine(const JournalEntry& entry) {
  const KindName* kind = FindKind(entry.kind);
  // An unknown kind is written as "?", which ParseJournalLine rejects because no table name
  // matches.
  std::string line = kind ? kind->name : "?";
  for (const std::wstring& field : entry.fields) {
    line += '\t';
    AppendEscaped(line, WideToUtf8(field));
  }
  line += '\n';
  return line;
}

bool ParseJournalLine(const std::string& line, JournalEntry& entry) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    parts.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  for (const KindName& kind : kKinds) {
    if (parts[0] != kind.name) continue;
    // Example: "committed" has one part and needs 0 fields; "moved\tA" has 2 parts where 3 are
    // needed, so it is refused.
    if (parts.size() != kind.fields + 1) return false;
    entry.kind = kind.kind;
    entry.fields.clear();
    for (size_t i = 1; i < parts.size(); ++i) {
      std::string text;
      if (!Unescape(parts[i], text)) return false;
      entry.fields.push_back(Utf8ToWide(text.c_str(), text.size()));
    }
    return true;
  }
  return false;
}
