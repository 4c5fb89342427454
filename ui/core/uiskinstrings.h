// The skin's own texts by key, for markup values that name them as "%[key]": the string file
// of the language the programs speak (hosttexts.h), lang/<tag>.xml in the skin folder or
// archive, and the skin's default string file lang/default.xml for the keys the first lacks.
// A string file: <Strings><String name="welcome.title" text="QLM Demo Setup" />...</Strings>.
#pragma once
#include <map>
#include <string>

using SkinStringTable = std::map<std::wstring, std::wstring>;

// The texts of one string file of the skin; empty when the skin has no such file.
SkinStringTable ReadSkinStringFile(const std::wstring& name);
// The skin's string file of a language ("lang/en-US.xml"), and its default one.
std::wstring SkinStringFileName(const std::wstring& language);
extern const wchar_t kDefaultSkinStringFile[];  // "lang/default.xml"

class CSkinStrings {
 public:
  // Reads the files of `language` ("" reads the default file alone).
  explicit CSkinStrings(const std::wstring& language);

  // The text of a key; null when neither file has it.
  const std::wstring* Find(const std::wstring& key) const;
  // The value with every "%[key]" of a key the files have replaced by its text; any other
  // text, an unknown key included, stays as written.
  std::wstring Resolve(const std::wstring& value) const;

 private:
  SkinStringTable chosen_;
  SkinStringTable default_;
};
