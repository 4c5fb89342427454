/*
 * Loads a skin's texts from XML string files and substitutes "%[key]" references in markup values,
 * looking each key up in the chosen language's file before the default file.
 */
#include "uiskinstrings.h"

#include <cwctype>

#include "uimarkup.h"

const wchar_t kDefaultSkinStringFile[] = L"lang/default.xml";

namespace {

// The characters a key may contain; any other character ends the key.
bool IsKeyCharacter(wchar_t c) {
  return std::iswalnum(c) || c == L'.' || c == L'_' || c == L'-';
}

}  // namespace

SkinStringTable ReadSkinStringFile(const std::wstring& name) {
  SkinStringTable texts;
  CMarkup markup;
  if (!markup.LoadFromFile(name)) return texts;
  CMarkupElement root = markup.Root();
  for (CMarkupElement node = root.FirstChild(); node.IsValid(); node = node.NextSibling()) {
    if (node.Name() != L"String") continue;
    const std::wstring key(node.AttributeValue(L"name"));
    // Entries without a name are skipped; a repeated name keeps its last text.
    if (!key.empty()) texts[key] = std::wstring(node.AttributeValue(L"text"));
  }
  return texts;
}

std::wstring SkinStringFileName(const std::wstring& language) {
  return L"lang/" + language + L".xml";
}

CSkinStrings::CSkinStrings(const std::wstring& language)
    : default_(ReadSkinStringFile(kDefaultSkinStringFile)) {
  if (!language.empty()) chosen_ = ReadSkinStringFile(SkinStringFileName(language));
}

const std::wstring* CSkinStrings::Find(const std::wstring& key) const {
  for (const SkinStringTable* table : {&chosen_, &default_}) {
    auto found = table->find(key);
    if (found != table->end()) return &found->second;
  }
  return nullptr;
}

std::wstring CSkinStrings::Resolve(const std::wstring& value) const {
  std::wstring resolved;
  size_t position = 0;
  for (size_t open = value.find(L"%["); open != std::wstring::npos;
       open = value.find(L"%[", open + 1)) {
    size_t end = open + 2;
    while (end < value.size() && IsKeyCharacter(value[end])) ++end;
    // Skips a reference with an empty key, one that runs to the end, or one ended by another
    // character; searching again from open + 1 still finds a reference that starts inside it, as
    // in "%[%[a]".
    if (end == open + 2 || end >= value.size() || value[end] != L']') continue;
    const std::wstring* text = Find(value.substr(open + 2, end - open - 2));
    if (text == nullptr) continue;
    resolved.append(value, position, open - position);
    resolved += *text;
    position = end + 1;
    // Trace: "Hi %[a.b] %[x" with a.b known as "X" gives "Hi X %[x"; the unterminated tail is
    // copied as written.
    open = end;
  }
  resolved.append(value, position, std::wstring::npos);
  return resolved;
}
