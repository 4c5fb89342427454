/*
 * Holds the built-in text tables, parsed once on first use from the embedded sources, with each
 * tag at the same index as its table. A tag is turned into a table index by comparing folded tags,
 * and SetHostLanguage stores that index in an atomic. HostText looks a key up in the chosen table,
 * then in the programs' own table for that key, and finally falls back to the key itself. It then
 * fills the placeholders in one pass.
 */
#include "hosttexts.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cwctype>

#include "hosttablesources.h"
#include "stringconv.h"

namespace {

constexpr wchar_t kOwnTag[] = L"zh-CN";
constexpr wchar_t kFallbackTag[] = L"en-US";
// The uninstaller's boxes were first written in English.
constexpr char kOwnEnglishPrefix[] = "uninstall.";

struct BuiltInTables {
  std::vector<std::wstring> tags;
  std::vector<HostTable> tables;
};

const BuiltInTables& Tables() {
  // The local static is built on the first call, and C++ makes that first build thread-safe;
  // tags[i] and tables[i] come from the same source.
  static const BuiltInTables tables = [] {
    BuiltInTables built;
    for (size_t i = 0; i < kHostTableSourceCount; ++i) {
      const HostTableSource& source = kHostTableSources[i];
      built.tags.push_back(source.tag);
      built.tables.push_back(
          ParseHostTable(reinterpret_cast<const char*>(source.bytes), source.size));
    }
    return built;
  }();
  return tables;
}

// Index of the chosen table; -1 while nothing is chosen.
std::atomic<int> g_chosen{-1};

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return std::string();
  // Since first was found, find_last_not_of finds a character too; stripping "\r" lets files with
  // CRLF line ends parse.
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::wstring Unescaped(const std::wstring& text) {
  std::wstring result;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only "\n" and "\\" are escapes, and a pair is consumed as a whole. The file text \\n
    // therefore gives a backslash followed by n, and any other backslash stays as written.
    if (text[i] == L'\\' && i + 1 < text.size() && (text[i + 1] == L'n' || text[i + 1] == L'\\')) {
      result += text[++i] == L'n' ? L'\n' : L'\\';
    } else {
      result += text[i];
    }
  }
  return result;
}

// "EN_us" and "en-US" compare equal.
std::wstring Folded(const std::wstring& tag) {
  std::wstring folded = tag;
  for (wchar_t& c : folded) c = c == L'_' ? L'-' : static_cast<wchar_t>(std::towlower(c));
  return folded;
}

std::wstring PrimaryLanguage(const std::wstring& foldedTag) {
  // For "zh-tw" the primary language is "zh"; a tag without "-" is its own primary language.
  return foldedTag.substr(0, foldedTag.find(L'-'));
}

int IndexOf(const std::wstring& tag) {
  const std::vector<std::wstring>& tags = Tables().tags;
  for (size_t i = 0; i < tags.size(); ++i) {
    if (Folded(tags[i]) == Folded(tag)) return static_cast<int>(i);
  }
  return -1;
}

const std::wstring* Lookup(int index, const char* key) {
  // -1 stands for nothing chosen or an unknown tag, and finds no text.
  if (index < 0) return nullptr;
  const HostTable& table = Tables().tables[static_cast<size_t>(index)];
  auto found = table.find(key);
  return found != table.end() ? &found->second : nullptr;
}

const std::wstring* OwnText(const char* key) {
  // rfind at position 0 tests only for the prefix: keys starting "uninstall." come from en-US, all
  // others from zh-CN.
  const bool english = std::string(key).rfind(kOwnEnglishPrefix, 0) == 0;
  return Lookup(IndexOf(english ? kFallbackTag : kOwnTag), key);
}

}  // namespace

HostTable ParseHostTable(const char* bytes, size_t size) {
  HostTable table;
  std::string text(bytes, size);
  // A byte-order mark that an editor may have written.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = Trimmed(text.substr(start, end - start));
    start = end + 1;
    const size_t equals = line.find('=');
    if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
    const std::string key = Trimmed(line.substr(0, equals));
    const std::string value = Trimmed(line.substr(equals + 1));
    // An empty key, as in "= text", is dropped; a repeated key keeps its last text.
    if (!key.empty()) table[key] = Unescaped(Utf8ToWide(value.c_str(), value.size()));
  }
  return table;
}

std::vector<std::wstring> HostLanguages() { return Tables().tags; }

const HostTable* FindHostTable(const std::wstring& tag) {
  const int index = IndexOf(tag);
  return index >= 0 ? &Tables().tables[static_cast<size_t>(index)] : nullptr;
}

std::wstring MatchHostLanguage(const std::wstring& tag) {
  const std::vector<std::wstring>& tags = Tables().tags;
  const int exact = IndexOf(tag);
  // Returns the table's own spelling of the tag, so "EN_us" gives "en-US".
  if (exact >= 0) return tags[static_cast<size_t>(exact)];
  const std::wstring language = PrimaryLanguage(Folded(tag));
  for (const std::wstring& known : tags) {
    if (PrimaryLanguage(Folded(known)) == language) return known;
  }
  return kFallbackTag;
}

std::wstring UserInterfaceLanguage() {
  const LCID locale = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
  wchar_t language[16] = {};
  wchar_t country[16] = {};
  // Asks for the ISO 639 language and ISO 3166 country names. Without a country the tag is just
  // the language. Without a language it is empty, which MatchHostLanguage turns into en-US.
  if (!GetLocaleInfoW(locale, LOCALE_SISO639LANGNAME, language, 16)) return std::wstring();
  if (!GetLocaleInfoW(locale, LOCALE_SISO3166CTRYNAME, country, 16)) return language;
  return std::wstring(language) + L"-" + country;
}

std::wstring ResolveHostLanguage(const std::wstring& requested) {
  if (requested.empty()) return std::wstring();
  if (Folded(requested) == L"auto") return MatchHostLanguage(UserInterfaceLanguage());
  return MatchHostLanguage(requested);
}

// A tag that IndexOf cannot find stores -1, the same as choosing nothing.
void SetHostLanguage(const std::wstring& tag) { g_chosen = tag.empty() ? -1 : IndexOf(tag); }

std::wstring HostLanguage() {
  const int index = g_chosen;
  return index >= 0 ? Tables().tags[static_cast<size_t>(index)] : std::wstring();
}

std::wstring HostText(const char* key, TextValues values) {
  const std::wstring* text = Lookup(g_chosen, key);
  // Reached when no table is chosen or the chosen one lacks the key.
  if (text == nullptr) text = OwnText(key);
  return FillPlaceholders(text != nullptr ? *text : Utf8ToWide(key), values);
}

std::wstring FillPlaceholders(std::wstring text, TextValues values) {
  // One pass, so that a value that itself holds "{name}" stays as it is.
  std::wstring filled;
  size_t position = 0;
  while (position < text.size()) {
    const size_t open = text.find(L'{', position);
    // A "{" without a later "}" ends the scan, and the rest, that brace included, is copied as it
    // is after the loop.
    const size_t close = open == std::wstring::npos ? open : text.find(L'}', open);
    if (close == std::wstring::npos) break;
    filled.append(text, position, open - position);
    // The name is everything between the braces: in "{a{b}" it is "a{b", which is kept as written
    // unless a value has that name.
    const std::wstring name = text.substr(open + 1, close - open - 1);
    auto value = std::find_if(values.begin(), values.end(),
                              [&](const auto& pair) { return name == pair.first; });
    if (value != values.end()) {
      filled += value->second;
    } else {
      filled.append(text, open, close - open + 1);
    }
    position = close + 1;
  }
  if (position < text.size()) filled.append(text, position, std::wstring::npos);
  return filled;
}
