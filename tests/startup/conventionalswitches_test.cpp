// The conventional switches read beside the product's own, and the answers that a box gives
// when the run may show none.
#include "conventionalswitches.h"

#include <gtest/gtest.h>

#include <string>

#include "messagebox.h"

namespace {

// What a command line gives, written compactly: the silent switches, the box switch, the
// restart switch, then "dir=" and "log=" with their values when set.
std::wstring Summary(const ConventionalSwitches& s) {
  std::wstring text;
  if (s.verySilent) text += L"verysilent ";
  if (s.silent) text += L"silent ";
  if (s.suppressMessageBoxes) text += L"noboxes ";
  if (s.noRestart) text += L"norestart ";
  if (s.folder) text += L"dir=" + *s.folder + L" ";
  if (s.logFile) text += L"log=" + *s.logFile + L" ";
  return text;
}

TEST(ConventionalSwitches, ReadsTheNamesDeploymentToolsType) {
  const struct {
    const wchar_t* commandLine;
    const wchar_t* expected;
  } cases[] = {
      {L"Setup.exe /VERYSILENT /SUPPRESSMSGBOXES /NORESTART", L"verysilent noboxes norestart "},
      {L"Setup.exe /verysilent /Silent /SuppressMsgBoxes", L"verysilent silent noboxes "},
      // Quotation marks anywhere in an argument, blanks inside them, backslashes kept, and
      // slashes in a value that the product's switches would cut.
      {L"Setup.exe /DIR=\"C:\\Program Files\\My App\\\" /LOG=\"C:\\logs\\setup log.txt\"",
       L"dir=C:\\Program Files\\My App\\ log=C:\\logs\\setup log.txt "},
      {L"\"C:\\dl\\Setup.exe\" \"/DIR=D:\\Apps\\x\" /dir=D:/Apps/y", L"dir=D:/Apps/y "},
      // The program path is no switch, the product's switches and values are left alone, and
      // empty values name nothing.
      {L"\"C:\\VERYSILENT\\Setup.exe\" /InstallSlience true /DIR= /LOG /DIRX=1 -VERYSILENT", L""},
      {L"Setup.exe\t/SILENT\t/LOG=a.log /LOG=b.log", L"silent log=b.log "},
      {L"", L""},
      {L"Setup.exe /DIR=\"unterminated value", L"dir=unterminated value "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Summary(ReadConventionalSwitches(c.commandLine)), c.expected) << c.commandLine;
  }
}

TEST(MessageBoxes, TheDefaultButtonIsTheAnswerOfABoxNotShown) {
  const struct {
    UINT type;
    int answer;
  } cases[] = {
      {MB_OK | MB_ICONERROR, IDOK},
      {MB_OKCANCEL | MB_ICONQUESTION, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_ICONQUESTION, IDABORT},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_YESNO, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNO | MB_DEFBUTTON3, IDYES},  // no third button: the first
      {MB_RETRYCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
      {MB_OK | MB_DEFBUTTON4, IDOK},
  };
  for (const auto& c : cases) EXPECT_EQ(DefaultButton(c.type), c.answer) << std::hex << c.type;
}

TEST(MessageBoxes, ASuppressedBoxAnswersAtOnceWithItsDefault) {
  SuppressMessageBoxes(true);
  EXPECT_FALSE(MayShowBoxes());
  EXPECT_EQ(ShowMessageBox(nullptr, L"text", L"caption", MB_YESNO | MB_DEFBUTTON2), IDNO);
  SuppressMessageBoxes(false);
  EXPECT_TRUE(MayShowBoxes());
}

}  // namespace
