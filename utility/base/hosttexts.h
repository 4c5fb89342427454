// The texts that the programs show themselves (message boxes, the window title, the progress
// label, a context menu), by key, in one table per language: the files
// resource/lang/<tag>.txt, built into every program that shows them. One process speaks one
// language, chosen once at start-up before other threads run; until then, and when nothing is
// chosen, each text is the programs' own (the zh-CN table; the uninstaller's boxes, whose keys
// begin with "uninstall.", the en-US table, as they were first written).
#pragma once
#include <cstddef>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

using HostTable = std::map<std::string, std::wstring>;

// A table file: UTF-8 lines "key = text"; blank lines and lines beginning with "#" are skipped,
// and so is a line without "=". In a text "\n" stands for a line break and "\\" for a
// backslash; blanks around the key and the text go.
HostTable ParseHostTable(const char* bytes, size_t size);

// The tags of the built-in tables ("en-US", "zh-CN").
std::vector<std::wstring> HostLanguages();
// The built-in table of a tag; null when there is none.
const HostTable* FindHostTable(const std::wstring& tag);

// The built-in table that speaks `tag`: the one with that tag (case and "_" for "-" do not
// matter), else the first one of the same language ("zh-TW" gives "zh-CN", "en-GB" "en-US"),
// else "en-US".
std::wstring MatchHostLanguage(const std::wstring& tag);
// The user's interface language (GetUserDefaultUILanguage) as a tag such as "zh-CN".
std::wstring UserInterfaceLanguage();
// What a requested language gives: "" nothing chosen (the programs' own texts), "auto" the
// match of the user's interface language, any other tag its match.
std::wstring ResolveHostLanguage(const std::wstring& requested);

// Chooses the table: a tag of HostLanguages(), or "" for the programs' own texts.
void SetHostLanguage(const std::wstring& tag);
// The chosen tag; "" when nothing is chosen.
std::wstring HostLanguage();

// The values that a text's "{name}" placeholders stand for.
using TextValues = std::initializer_list<std::pair<const wchar_t*, std::wstring>>;
// The text of `key` in the chosen language with its placeholders filled in. A key that the
// chosen table lacks gives the programs' own text; a key no table has gives the key itself.
std::wstring HostText(const char* key, TextValues values = {});
// Puts the values into a text's "{name}" placeholders; unknown names stay as written.
std::wstring FillPlaceholders(std::wstring text, TextValues values);
