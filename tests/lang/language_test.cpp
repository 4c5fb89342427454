// The language tables and their choice: the table file format, the matching of a requested
// tag, the /LANG= switch, the programs' own texts when nothing is chosen; the translators'
// check (every table and every skin string file against its default: the same keys, the same
// placeholders); the skin's texts named by key in the markup.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "hosttexts.h"
#include "languageswitch.h"
#include "skintestsupport.h"
#include "stringconv.h"
#include "uiskinstrings.h"
#include "uitestwindow.h"

namespace {

using Texts = std::map<std::wstring, std::wstring>;

// ---- The translators' check ----

// The placeholders of a text in order: "{name}" and printf conversions such as "%s", "%d".
std::vector<std::wstring> Placeholders(const std::wstring& text) {
  // Matches either a brace name made of letters, digits and underscores, or a printf conversion
  // with optional flags, width and precision. So "{produkt}" differs from "{product}", and "%d"
  // differs from "%0.2f".
  static const std::wregex kPlaceholder(L"\\{[A-Za-z0-9_]*\\}|%[-+ #0]*[0-9]*(\\.[0-9]+)?[a-zA-Z]");
  std::vector<std::wstring> found;
  for (std::wsregex_iterator it(text.begin(), text.end(), kPlaceholder), end; it != end; ++it) {
    found.push_back(it->str());
  }
  // Sorting makes the comparison ignore order, so a translation may move its placeholders around
  // as long as it keeps the same set with the same counts.
  std::sort(found.begin(), found.end());
  return found;
}

// What a translation lacks or changes against its default, one line per fault.
std::vector<std::string> TranslationFaults(const Texts& reference, const Texts& translation) {
  std::vector<std::string> faults;
  // Missing and changed keys are reported in the reference's key order, then unknown keys in the
  // translation's key order. Both maps are sorted, so the output order is stable.
  for (const auto& entry : reference) {
    auto found = translation.find(entry.first);
    if (found == translation.end()) {
      faults.push_back("missing " + WideToUtf8(entry.first));
    } else if (Placeholders(found->second) != Placeholders(entry.second)) {
      faults.push_back("placeholders of " + WideToUtf8(entry.first));
    }
  }
  for (const auto& entry : translation) {
    if (!reference.count(entry.first)) faults.push_back("unknown " + WideToUtf8(entry.first));
  }
  return faults;
}

// Host tables use UTF-8 narrow keys while the check compares wide keys, so each key is widened
// here.
Texts Wide(const HostTable& table) {
  Texts texts;
  for (const auto& entry : table) texts[Utf8ToWide(entry.first.c_str())] = entry.second;
  return texts;
}

// Each fault ends with a newline, so no faults give an empty string, and a failing EXPECT_EQ
// prints every fault line.
std::string Joined(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) joined += line + "\n";
  return joined;
}

TEST(TranslationCheck, FindsAMissingKeyAChangedPlaceholderAndAKeyOfNoUse) {
  const Texts reference = {{L"a", L"{product} 安装"}, {L"b", L"%0.2fMB"}, {L"c", L"ok"}};
  EXPECT_TRUE(TranslationFaults(reference, {{L"a", L"{product} Setup"}, {L"b", L"%0.2f MB"},
                                            {L"c", L"fine"}}).empty());
  // Trace: a has {produkt} for {product}, b has %d for %0.2f, c is absent and d is new, which
  // gives the four lines below in that order. The blank in "%0.2f MB" above lies outside the
  // placeholder, so it passed.
  const std::vector<std::string> faults = TranslationFaults(
      reference, {{L"a", L"{produkt} Setup"}, {L"b", L"%d MB"}, {L"d", L"typo"}});
  EXPECT_EQ(Joined(faults), "placeholders of a\nplaceholders of b\nmissing c\nunknown d\n");
}

TEST(TranslationCheck, EveryBuiltInTableHasTheKeysAndPlaceholdersOfTheOwnTable) {
  const HostTable* own = FindHostTable(L"zh-CN");
  ASSERT_NE(own, nullptr);
  // A floor on the own table's size, so the own table cannot shrink unnoticed together with the
  // tables compared against it.
  EXPECT_GE(own->size(), 30u);
  for (const std::wstring& tag : HostLanguages()) {
    SCOPED_TRACE(WideToUtf8(tag));
    EXPECT_EQ(Joined(TranslationFaults(Wide(*own), Wide(*FindHostTable(tag)))), "");
  }
  EXPECT_NE(FindHostTable(L"en-US"), nullptr);
}

TEST(TranslationCheck, EveryStringFileOfTheDemoSkinHasTheKeysOfItsDefaultFile) {
  // String files are read relative to the paint manager's resource path, here Res\\Skin beside the
  // module folder. The path is reset to empty at the end of the test.
  CPaintManagerUI::SetResourcePath((ModuleFolder() + L"..\\Res\\Skin").c_str());
  const Texts reference = ReadSkinStringFile(kDefaultSkinStringFile);
  EXPECT_FALSE(reference.empty());
  WIN32_FIND_DATAW file;
  HANDLE find = FindFirstFileW((ModuleFolder() + L"..\\Res\\Skin\\lang\\*.xml").c_str(), &file);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  int files = 0;
  do {
    SCOPED_TRACE(WideToUtf8(file.cFileName));
    // Every file found, default.xml included, is compared with the default file, and the default
    // file trivially has no faults against itself.
    const Texts texts = ReadSkinStringFile(L"lang/" + std::wstring(file.cFileName));
    EXPECT_FALSE(texts.empty());
    EXPECT_EQ(Joined(TranslationFaults(reference, texts)), "");
    ++files;
  } while (FindNextFileW(find, &file));
  FindClose(find);
  EXPECT_GE(files, 2) << "default.xml and en-US.xml";
  CPaintManagerUI::SetResourcePath(L"");
}

// ---- The tables and their choice ----

TEST(HostTables, TheFileFormat) {
  // The sample covers each rule. A UTF-8 byte order mark and "#" lines are dropped, and blank
  // lines or lines without "=" are skipped. CRLF is accepted, and key and text are trimmed while
  // inner blanks stay. "\\n" and "\\\\" are unescaped, and the first "=" splits, so later ones
  // stay in the text. An empty text is kept, and the last line needs no newline.
  const std::string file =
      "\xEF\xBB\xBF# a comment = not a text\n"
      "\n"
      "plain = Setup\r\n"
      "  spaced.key   =   two  blanks  inside  \n"
      "escapes = one\\ntwo \\\\ three\n"
      "equals = a = b\n"
      "no equals sign here\n"
      "empty =\n"
      "chinese = 安装中...  ({percent}％)";
  const HostTable table = ParseHostTable(file.data(), file.size());
  const HostTable expected = {{"plain", L"Setup"},
                              {"spaced.key", L"two  blanks  inside"},
                              {"escapes", L"one\ntwo \\ three"},
                              {"equals", L"a = b"},
                              {"empty", L""},
                              {"chinese", L"安装中...  ({percent}％)"}};
  EXPECT_EQ(table, expected);
}

// Matching ignores case and accepts "_" for "-". A region without a table takes its language's
// table (en-GB gives en-US, zh-TW gives zh-CN), unknown tags get en-US, and an empty request stays
// empty.
TEST(HostTables, ARequestedTagFindsItsTable) {
  const struct {
    const wchar_t* requested;
    const wchar_t* chosen;
  } cases[] = {
      {L"", L""},             {L"en-US", L"en-US"},  {L"zh-CN", L"zh-CN"}, {L"EN-us", L"en-US"},
      {L"zh_cn", L"zh-CN"},   {L"en-GB", L"en-US"},  {L"en", L"en-US"},    {L"zh-TW", L"zh-CN"},
      {L"fr-FR", L"en-US"},   {L"klingon", L"en-US"}, {L"-", L"en-US"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveHostLanguage(c.requested), c.chosen) << WideToUtf8(c.requested);
  }
  // "auto" is the user's interface language, matched the same way.
  EXPECT_EQ(ResolveHostLanguage(L"auto"), MatchHostLanguage(UserInterfaceLanguage()));
  EXPECT_EQ(ResolveHostLanguage(L"AUTO"), ResolveHostLanguage(L"auto"));
}

// The switch must come after the program name, which may be quoted and may even contain "/LANG=".
// Its name matches in any case but exactly, and its value or the whole argument may be quoted. The
// last switch wins, and an empty value or a missing "=" gives no tag.
TEST(HostTables, TheLanguageSwitchOfACommandLine) {
  const struct {
    const wchar_t* commandLine;
    const wchar_t* tag;
  } cases[] = {
      {L"setup.exe /LANG=en-US", L"en-US"},
      {L"setup.exe /lang=zh-CN /InstallSlience true", L"zh-CN"},
      {L"\"C:\\My Setup\\setup.exe\" /Lang=\"en-US\"", L"en-US"},
      {L"setup.exe \"/LANG=en-US\"", L"en-US"},
      {L"setup.exe /LANG=zh-CN /LANG=en-US", L"en-US"},
      {L"setup.exe", L""},
      {L"setup.exe /LANGUAGE=en-US", L""},
      {L"setup.exe /LANG en-US", L""},
      {L"setup.exe LANG=en-US", L""},
      {L"\"C:\\x /LANG=en-US\\setup.exe\"", L""},
      {L"/LANG=en-US", L""},
      {L"setup.exe /LANG=", L""},
      {L"", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LanguageSwitch(c.commandLine), c.tag) << WideToUtf8(c.commandLine);
  }
}

class ChosenLanguage : public ::testing::Test {
 protected:
  // The chosen language is process-wide, so it is reset after each test to let the next one start
  // with none.
  void TearDown() override { SetHostLanguage(L""); }
};

TEST_F(ChosenLanguage, NothingChosenGivesTheProgramsOwnTexts) {
  SetHostLanguage(L"");
  EXPECT_EQ(HostLanguage(), L"");
  // With no table chosen, the Chinese own texts are used and their placeholders are filled in. A
  // key that is not found comes back as the key itself.
  EXPECT_EQ(HostText("window.title", {{L"product", L"QLM Demo"}}), L"QLM Demo安装");
  EXPECT_EQ(HostText("path.invalid.caption"), L"错误");
  // The uninstaller's boxes were written in English.
  EXPECT_EQ(HostText("uninstall.removed", {{L"product", L"QLM Demo"}}),
            L"QLM Demo was removed from this computer.");
  EXPECT_EQ(HostText("no.such.key"), L"no.such.key");
}

TEST_F(ChosenLanguage, AChosenTableSpeaksForEveryKey) {
  SetHostLanguage(L"en-US");
  EXPECT_EQ(HostLanguage(), L"en-US");
  EXPECT_EQ(HostText("window.title", {{L"product", L"QLM Demo"}}), L"QLM Demo Setup");
  SetHostLanguage(L"zh-CN");
  EXPECT_EQ(HostText("uninstall.removed", {{L"product", L"QLM Demo"}}),
            L"已从此计算机移除 QLM Demo。");
}

TEST(HostTables, PlaceholdersAreFilledInOnePass) {
  // The fill makes one pass, so a substituted value is not scanned again: {a} becomes the literal
  // {b}. An unknown name such as {c} and a lone "{" stay as written.
  EXPECT_EQ(FillPlaceholders(L"{a} and {b}, {a}; {c} {", {{L"a", L"{b}"}, {L"b", L"2"}}),
            L"{b} and 2, {b}; {c} {");
}

// ---- The skin's texts by key ----

class SkinStrings : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    CreateDirectoryW((folder_ / L"lang").c_str(), nullptr);
    WriteFileBytes(folder_ / L"lang\\default.xml",
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Strings>"
                   "<String name=\"title\" text=\"QLM Demo 安装\" />"
                   "<String name=\"go\" text=\"立即安装\" />"
                   "<String name=\"tip\" text=\"安装位置\" />"
                   "<String name=\"only.default\" text=\"默认\" /></Strings>");
    // en-US.xml lacks only.default, so that key falls back to default.xml. The "&amp;" checks that
    // entities in the file are decoded.
    WriteFileBytes(folder_ / L"lang\\en-US.xml",
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Strings>"
                   "<String name=\"title\" text=\"QLM Demo Setup\" />"
                   "<String name=\"go\" text=\"Install &amp; go\" />"
                   "<String name=\"tip\" text=\"Folder\" /></Strings>");
    // Points the resource path at the temporary folder that holds the two string files.
    CPaintManagerUI::SetResourcePath(folder_.Path().c_str());
  }
  void TearDown() override {
    SetHostLanguage(L"");
    SkinTest::TearDown();
  }
  TempFolder folder_{L"qlmskinlang"};
};

TEST_F(SkinStrings, AKeyIsLookedUpInTheLanguageThenInTheDefaultFile) {
  // Only a well-formed %[key] whose key is found in the language file or the default file is
  // replaced. Unknown keys, empty or spaced keys and an unclosed "%[" stay as written, and several
  // keys in one value are each replaced.
  const struct {
    const wchar_t* language;
    const wchar_t* value;
    const wchar_t* resolved;
  } cases[] = {
      {L"", L"%[title]", L"QLM Demo 安装"},
      {L"en-US", L"%[title]", L"QLM Demo Setup"},
      {L"en-US", L"%[only.default]", L"默认"},
      {L"zh-CN", L"%[go]", L"立即安装"},  // no zh-CN.xml: the default file
      {L"en-US", L"» %[go] «%[tip]", L"» Install & go «Folder"},
      {L"en-US", L"%[unknown] %[go]", L"%[unknown] Install & go"},
      {L"en-US", L"%[] %[bad key] 100%[ %[title", L"%[] %[bad key] 100%[ %[title"},
      {L"en-US", L"plain text", L"plain text"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CSkinStrings(c.language).Resolve(c.value), c.resolved)
        << WideToUtf8(c.language) << " " << WideToUtf8(c.value);
  }
}

TEST_F(SkinStrings, MarkupValuesNameTheTextsOfTheChosenLanguage) {
  // The style's value carries an escaped tooltip naming %[tip]. The styled label shows that this
  // tooltip is resolved too, while its own plain text stays as written.
  constexpr wchar_t kMarkup[] =
      L"<Window size=\"300,100\"><Style name=\"big\" value=\"tooltip=&quot;%[tip]&quot;\" />"
      L"<VerticalLayout><Label name=\"title\" height=\"20\" text=\"%[title]\" />"
      L"<Button name=\"go\" height=\"20\" text=\"%[go]\" tooltip=\"%[tip]\" />"
      L"<Label name=\"styled\" height=\"20\" innerstyle=\"big\" text=\"as written\" />"
      L"</VerticalLayout></Window>";
  for (const wchar_t* language : {L"", L"en-US"}) {
    SetHostLanguage(language);
    TestWindow window(kMarkup);
    ASSERT_TRUE(window.Open());
    // An empty language means the default file, so only the en-US pass expects English.
    const bool english = *language != 0;
    EXPECT_EQ(window.Find(L"title")->GetText(), english ? L"QLM Demo Setup" : L"QLM Demo 安装");
    EXPECT_EQ(window.Find(L"go")->GetText(), english ? L"Install & go" : L"立即安装");
    EXPECT_EQ(window.Find(L"go")->GetToolTip(), english ? L"Folder" : L"安装位置");
    EXPECT_EQ(window.Find(L"styled")->GetToolTip(), english ? L"Folder" : L"安装位置");
    EXPECT_EQ(window.Find(L"styled")->GetText(), L"as written");
  }
}

TEST_F(SkinStrings, ASkinWithoutStringFilesKeepsItsValuesAsWritten) {
  // Without the lang folder, even a chosen language resolves nothing, and %[title] is shown
  // literally.
  RemoveTree(folder_ / L"lang");
  SetHostLanguage(L"en-US");
  TestWindow window(L"<Window size=\"200,50\"><Label name=\"l\" text=\"%[title]\" /></Window>");
  ASSERT_TRUE(window.Open());
  EXPECT_EQ(window.Find(L"l")->GetText(), L"%[title]");
}

}  // namespace
