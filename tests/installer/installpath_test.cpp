// The folder rules of the welcome view: completing a picked folder, usable folders, the
// required space and its message.
#include <gtest/gtest.h>

#include "installpath.h"
#include "stringconv.h"
#include "testsupport.h"

namespace {

// A picked folder gets the base name appended unless its last folder already equals it, compared
// case-sensitively, so "D:\\Tools\\product" still gains "\\Product". A trailing separator of
// either kind is not doubled, so "D:\\" becomes "D:\\Product".
TEST(InstallPath, APickedFolderIsCompletedWithTheBaseName) {
  const struct {
    const wchar_t* chosen;
    const wchar_t* completed;
  } cases[] = {
      {L"D:\\Tools", L"D:\\Tools\\Product"},
      {L"D:\\Tools\\Product", L"D:\\Tools\\Product"},
      {L"D:\\", L"D:\\Product"},
      {L"D:\\Tools\\product", L"D:\\Tools\\product\\Product"},
      {L"D:/Tools/", L"D:/Tools/Product"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompleteChosenFolder(c.chosen, L"Product"), c.completed) << c.chosen;
  }
  // CheckDir holds when the last component, after either kind of separator or with none, equals
  // the base name. A trailing backslash leaves an empty last component, so that path fails.
  EXPECT_TRUE(CheckDir(L"C:\\a/Product", L"Product"));
  EXPECT_TRUE(CheckDir(L"Product", L"Product"));
  EXPECT_FALSE(CheckDir(L"C:\\Product\\", L"Product"));
}

TEST(InstallPath, OnlyFoldersOnADriveLetterAreUsableAndTheyAreCreated) {
  TempFolder folder(L"qlmpath");
  const std::wstring nested = folder / L"a\\b c\\d";
  // The first call creates every missing folder of the nested path. The third call shows that a
  // folder which already exists stays usable.
  EXPECT_TRUE(IsUsableFolder(nested));
  EXPECT_TRUE(FileExists(nested));
  EXPECT_TRUE(IsUsableFolder(nested));
  // UNC, relative and empty paths are refused, and so is "Q:\\dir" even though it starts with a
  // drive letter.
  for (const wchar_t* refused : {L"\\\\server\\share\\dir", L"relative\\dir", L"Q:\\dir", L""}) {
    EXPECT_FALSE(IsUsableFolder(refused)) << refused;
  }
}

TEST(InstallPath, DriveRootsAndTheWindowsFolderAreProtected) {
  wchar_t windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  const std::wstring system = windows;
  // A root is refused however it is written, including "." or ".." that lead back to it. The
  // Windows folder is compared by whole components, so a sibling that only shares its name as a
  // prefix is allowed.
  const struct {
    std::wstring path;
    bool refused;
  } cases[] = {
      {L"C:\\", true},
      {L"c:", true},
      {L"D:\\.", true},
      {L"C:\\Apps\\..", true},
      {system, true},
      {system + L"\\", true},
      {system + L"\\System32\\Product", true},
      {system + L"Old\\Product", false},  // "C:\\windowsOld" is not below "C:\\windows"
      {L"C:\\Program Files\\Product", false},
      {L"D:\\Games\\Product", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsProtectedFolder(c.path), c.refused) << WideToUtf8(c.path);
  }
}

TEST(InstallPath, TheRequiredSpaceAndItsMessage) {
  // Leading blanks are skipped, the leading digits are read and trailing text such as "MB" is
  // ignored. A sign or a string with no digits gives 0, and the largest 64-bit value still fits.
  // The message below shows 211812352 bytes as 202.00MB, which is 211812352 / 1048576.
  EXPECT_EQ(RequiredDiskSpace(L"211812352"), 211812352u);
  EXPECT_EQ(RequiredDiskSpace(L" 18446744073709551615"), 18446744073709551615ull);
  EXPECT_EQ(RequiredDiskSpace(L"12MB"), 12u);
  EXPECT_EQ(RequiredDiskSpace(L"-5"), 0u);
  EXPECT_EQ(RequiredDiskSpace(L"lots"), 0u);
  EXPECT_EQ(DiskSpaceMessage(211812352),
            L"磁盘剩余可用空间不足,安装程序需要202.00MB的空间来完成安装！");
}

}  // namespace
