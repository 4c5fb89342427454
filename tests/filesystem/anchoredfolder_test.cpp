// Folders reached by handle: what each operation does, and that no operation reaches through
// a link or can be turned by a folder swapped for one.
#include "anchoredfolder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "linkstandins.h"
#include "stringconv.h"
#include "testsupport.h"

namespace {

// Fixture for the AnchoredFolder tests: each test gets a fresh temporary folder, and SetUp opens
// anchor_ on it, so every anchored call in a test runs relative to that handle. A failed Open
// stops the test before its body runs.
class AnchoredFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(anchor_.Open(root_.Path()).Done()); }

  // Builds the plain path of an item below the root, for example root_ / L"a\\b". It is used to
  // set up and check items without going through the anchored handle.
  std::wstring At(const std::wstring& name) const { return root_ / name; }
  void Folder(const std::wstring& name) {
    ASSERT_TRUE(CreateDirectoryW(At(name).c_str(), nullptr)) << WideToUtf8(name);
  }
  // Writes the file by its plain path. The default "data" is what later reads compare against when
  // a test gives no content.
  void Write(const std::wstring& name, const std::string& bytes = "data") {
    ASSERT_TRUE(WriteFileBytes(At(name), bytes)) << WideToUtf8(name);
  }

  // Declared before anchor_, so it is destroyed after it: the anchored handle is closed before the
  // temporary folder goes away.
  TempFolder root_{L"qlmanchor"};
  AnchoredFolder anchor_;
};

// Checks the status and the Windows error together. The statuses are cast to int so that a
// mismatch prints as plain numbers.
void ExpectResult(const AnchorResult& result, AnchorStatus status, DWORD error) {
  EXPECT_EQ(static_cast<int>(result.status), static_cast<int>(status));
  EXPECT_EQ(result.error, error);
}

// Returns the part of bytes that WriteFile reports as written, so comparing it with the input
// checks both that the handle can write and that the whole string went. A failed write leaves
// written at 0 and yields "".
std::string WriteThrough(const UniqueHandle& file, const std::string& bytes) {
  DWORD written = 0;
  WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  return bytes.substr(0, written);
}

}  // namespace

TEST_F(AnchoredFolderTest, CreatesInspectsListsAndRemovesThroughHandles) {
  ExpectResult(anchor_.MakeFolder(L"a"), AnchorStatus::kDone, ERROR_SUCCESS);
  // Making a folder that already exists still counts as done; only the error,
  // ERROR_ALREADY_EXISTS, tells it apart from a new one.
  ExpectResult(anchor_.MakeFolder(L"a"), AnchorStatus::kDone, ERROR_ALREADY_EXISTS);
  AnchoredFolder b;
  // A forward slash is taken as a separator. The optional out-parameter receives the new folder
  // opened, and later calls on b work relative to it.
  ExpectResult(anchor_.MakeFolder(L"a/b", &b), AnchorStatus::kDone, ERROR_SUCCESS);
  ASSERT_TRUE(b.IsOpen());
  // A missing level on the way is not created, so the call gives kMissing rather than making both
  // levels.
  ExpectResult(anchor_.MakeFolder(L"missing\\c"), AnchorStatus::kMissing, ERROR_PATH_NOT_FOUND);

  {
    UniqueHandle file;
    // kFail on a name that does not exist yet creates the file; the handle is shared for reading
    // only.
    ExpectResult(b.MakeFile(L"f.txt", ExistingFile::kFail, GENERIC_WRITE, FILE_SHARE_READ, &file),
                 AnchorStatus::kDone, ERROR_SUCCESS);
    EXPECT_EQ(WriteThrough(file, "first"), "first");
  }
  // The scope above closed the handle, so the bytes are read back by plain path.
  EXPECT_EQ(ReadFileBytes(At(L"a\\b\\f.txt")), "first");
  UniqueHandle file;
  // kFail on an existing file refuses with ERROR_FILE_EXISTS. A path of several levels is walked
  // from anchor_, so the handle b is not needed here.
  ExpectResult(anchor_.MakeFile(L"a\\b\\f.txt", ExistingFile::kFail, GENERIC_WRITE, 0, &file),
               AnchorStatus::kFailed, ERROR_FILE_EXISTS);
  // kOpen opens the existing file without emptying it, as the read that follows shows: it still
  // holds "first".
  ExpectResult(anchor_.MakeFile(L"a\\b\\f.txt", ExistingFile::kOpen, GENERIC_READ, 0, &file),
               AnchorStatus::kDone, ERROR_ALREADY_EXISTS);
  file.Reset();
  EXPECT_EQ(ReadFileBytes(At(L"a\\b\\f.txt")), "first");
  // An existing read-only file is emptied, its read-only attribute cleared first.
  ASSERT_TRUE(SetFileAttributesW(At(L"a\\b\\f.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  ExpectResult(anchor_.MakeFile(L"a\\b\\f.txt", ExistingFile::kReplace, GENERIC_WRITE, 0, &file),
               AnchorStatus::kDone, ERROR_ALREADY_EXISTS);
  EXPECT_EQ(WriteThrough(file, "second"), "second");
  file.Reset();
  EXPECT_EQ(ReadFileBytes(At(L"a\\b\\f.txt")), "second");
  // A folder where a file is asked for gives kWrongKind with ERROR_ACCESS_DENIED, even with
  // kReplace.
  ExpectResult(anchor_.MakeFile(L"a", ExistingFile::kReplace, GENERIC_WRITE, 0, &file),
               AnchorStatus::kWrongKind, ERROR_ACCESS_DENIED);

  // Each row holds a relative path, the kind Inspect must report and its status. A missing last
  // item is still kDone with kind kMissing, whereas a missing level, or a file used as a level,
  // gives kMissing. The upper-case row shows that lookups ignore letter case.
  const struct {
    const wchar_t* relative;
    ItemKind kind;
    AnchorStatus status;
  } looks[] = {
      {L"a", ItemKind::kFolder, AnchorStatus::kDone},
      {L"a\\b\\f.txt", ItemKind::kFile, AnchorStatus::kDone},
      {L"A\\B\\F.TXT", ItemKind::kFile, AnchorStatus::kDone},
      {L"nothing", ItemKind::kMissing, AnchorStatus::kDone},
      {L"nothing\\x", ItemKind::kMissing, AnchorStatus::kMissing},
      {L"a\\b\\f.txt\\x", ItemKind::kMissing, AnchorStatus::kMissing},
  };
  for (const auto& look : looks) {
    SCOPED_TRACE(WideToUtf8(look.relative));
    // Starts from kLink, which no row expects, so a call that leaves kind untouched fails the
    // check, including the kMissing rows.
    ItemKind kind = ItemKind::kLink;
    EXPECT_EQ(static_cast<int>(anchor_.Inspect(look.relative, &kind).status),
              static_cast<int>(look.status));
    EXPECT_EQ(static_cast<int>(kind), static_cast<int>(look.kind));
  }

  std::vector<FolderEntry> entries;
  // Listing through b returns the one file made through it, by its bare name.
  ASSERT_TRUE(b.List(&entries).Done());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, L"f.txt");
  b = AnchoredFolder();  // an open handle keeps a removed folder until it closes

  // The file is made read-only again; the successful RemoveFile further down shows that the
  // attribute does not stop removal.
  ASSERT_TRUE(SetFileAttributesW(At(L"a\\b\\f.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  ExpectResult(anchor_.RemoveEmptyFolder(L"a\\b"), AnchorStatus::kNotEmpty, ERROR_DIR_NOT_EMPTY);
  // The kind errors differ: RemoveEmptyFolder on a file gives ERROR_DIRECTORY, and RemoveFile on a
  // folder gives ERROR_ACCESS_DENIED.
  ExpectResult(anchor_.RemoveEmptyFolder(L"a\\b\\f.txt"), AnchorStatus::kWrongKind,
               ERROR_DIRECTORY);
  ExpectResult(anchor_.RemoveFile(L"a\\b"), AnchorStatus::kWrongKind, ERROR_ACCESS_DENIED);
  {
    // Held open without sharing: nobody may delete it.
    UniqueHandle held(CreateFileW(At(L"a\\b\\f.txt").c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    // Another handle opened without delete sharing makes the removal kInUse, and the file survives
    // for the next call.
    ExpectResult(anchor_.RemoveFile(L"a\\b\\f.txt"), AnchorStatus::kInUse, ERROR_SHARING_VIOLATION);
  }
  ExpectResult(anchor_.RemoveFile(L"a\\b\\f.txt"), AnchorStatus::kDone, ERROR_SUCCESS);
  EXPECT_FALSE(FileExists(At(L"a\\b\\f.txt")));
  // Removing it a second time is kMissing with ERROR_FILE_NOT_FOUND, not kDone.
  ExpectResult(anchor_.RemoveFile(L"a\\b\\f.txt"), AnchorStatus::kMissing, ERROR_FILE_NOT_FOUND);
  ExpectResult(anchor_.RemoveEmptyFolder(L"a\\b"), AnchorStatus::kDone, ERROR_SUCCESS);
  EXPECT_FALSE(FileExists(At(L"a\\b")));
}

TEST_F(AnchoredFolderTest, NamesThatLeaveTheFolderAreRefused) {
  Folder(L"a");
  Write(L"a\\f.txt");
  // Every name is refused by all three operations with ERROR_INVALID_NAME: empty, trailing or
  // doubled separators, "." and ".." parts, a stream suffix and a drive-relative prefix.
  const wchar_t* names[] = {L"",
                            L"a\\",
                            L"a\\\\f.txt",
                            L".",
                            L"a\\.\\f.txt",
                            L"..",
                            L"a\\..\\a\\f.txt",
                            L"a\\f.txt:stream",
                            L"C:f.txt"};
  for (const wchar_t* name : names) {
    SCOPED_TRACE(WideToUtf8(name));
    ItemKind kind;
    UniqueHandle file;
    ExpectResult(anchor_.Inspect(name, &kind), AnchorStatus::kFailed, ERROR_INVALID_NAME);
    ExpectResult(anchor_.MakeFile(name, ExistingFile::kReplace, GENERIC_WRITE, 0, &file),
                 AnchorStatus::kFailed, ERROR_INVALID_NAME);
    ExpectResult(anchor_.RemoveFile(name), AnchorStatus::kFailed, ERROR_INVALID_NAME);
  }
  // None of the kReplace attempts with refused names emptied the real file.
  EXPECT_EQ(ReadFileBytes(At(L"a\\f.txt")), "data");
}

// A link on the way stops every operation before it touches anything behind the link; a link
// as the item is looked at, and removed, as itself.
TEST_F(AnchoredFolderTest, NothingIsReachedThroughALink) {
  Folder(L"link");
  Folder(L"link\\sub");
  Write(L"link\\theirs.txt", "theirs");
  LinkStandIns links;
  // Once marked, "link" is treated by the anchored calls as a link; its content stands for what a
  // real link's target would hold.
  ASSERT_TRUE(links.Mark(At(L"link")));

  using Operation = AnchorResult (*)(const AnchoredFolder&);
  const struct {
    const char* label;
    Operation operation;
  } throughLink[] = {
      {"inspect",
       [](const AnchoredFolder& f) {
         ItemKind k;
         return f.Inspect(L"link\\theirs.txt", &k);
       }},
      {"open folder",
       [](const AnchoredFolder& f) {
         AnchoredFolder o;
         return f.OpenFolder(L"link\\sub", &o);
       }},
      {"open the link",
       [](const AnchoredFolder& f) {
         AnchoredFolder o;
         return f.OpenFolder(L"link", &o);
       }},
      {"make folder", [](const AnchoredFolder& f) { return f.MakeFolder(L"link\\new"); }},
      {"make file",
       [](const AnchoredFolder& f) {
         UniqueHandle h;
         return f.MakeFile(L"link\\theirs.txt", ExistingFile::kReplace, GENERIC_WRITE, 0, &h);
       }},
      {"remove file", [](const AnchoredFolder& f) { return f.RemoveFile(L"link\\theirs.txt"); }},
      {"remove folder", [](const AnchoredFolder& f) { return f.RemoveEmptyFolder(L"link\\sub"); }},
      {"make the link a folder", [](const AnchoredFolder& f) { return f.MakeFolder(L"link"); }},
  };
  for (const auto& c : throughLink) {
    SCOPED_TRACE(c.label);
    // Every operation whose path passes through the link, and the two that target the link itself
    // as a folder, must stop with kBehindLink and kErrorStoppedOnLink.
    ExpectResult(c.operation(anchor_), AnchorStatus::kBehindLink, kErrorStoppedOnLink);
  }
  // These three checks show that the refused calls changed nothing behind the link.
  EXPECT_EQ(ReadFileBytes(At(L"link\\theirs.txt")), "theirs");
  EXPECT_TRUE(FileExists(At(L"link\\sub")));
  EXPECT_FALSE(FileExists(At(L"link\\new")));

  AnchoredFolder opened;
  // Opening by full path stops at the link as well, whether it is the last level or one on the
  // way; OpenParentFromRoot does the same.
  ExpectResult(opened.Open(At(L"link")), AnchorStatus::kBehindLink, kErrorStoppedOnLink);
  ExpectResult(opened.OpenFromRoot(At(L"link\\sub")), AnchorStatus::kBehindLink,
               kErrorStoppedOnLink);
  std::wstring name;
  ExpectResult(OpenParentFromRoot(At(L"link\\theirs.txt"), &opened, &name),
               AnchorStatus::kBehindLink, kErrorStoppedOnLink);

  ItemKind kind = ItemKind::kMissing;
  // Inspecting the link itself succeeds and reports kLink instead of following it.
  ASSERT_TRUE(anchor_.Inspect(L"link", &kind).Done());
  EXPECT_EQ(static_cast<int>(kind), static_cast<int>(ItemKind::kLink));
  // A file link is never written: creating a file in its place is refused.
  Write(L"filelink", "target");
  ASSERT_TRUE(links.Mark(At(L"filelink")));
  UniqueHandle file;
  ExpectResult(anchor_.MakeFile(L"filelink", ExistingFile::kReplace, GENERIC_WRITE, 0, &file),
               AnchorStatus::kBehindLink, kErrorStoppedOnLink);
  // MakeFolder on a file link is refused too, so nothing is made in its place.
  ExpectResult(anchor_.MakeFolder(L"filelink"), AnchorStatus::kBehindLink, kErrorStoppedOnLink);
  EXPECT_EQ(ReadFileBytes(At(L"filelink")), "target");
  // Links go as themselves, by either removal. (The stand-in of a folder link with content is
  // a real folder, which a removal as itself cannot take away: its content stays.)
  Folder(L"emptylink");
  ASSERT_TRUE(links.Mark(At(L"emptylink")));
  // The removals are crossed on purpose: RemoveFile takes a folder link and RemoveEmptyFolder a
  // file link, so the kind rules that apply to plain items do not stop a link from going.
  ExpectResult(anchor_.RemoveFile(L"emptylink"), AnchorStatus::kDone, ERROR_SUCCESS);
  ExpectResult(anchor_.RemoveEmptyFolder(L"filelink"), AnchorStatus::kDone, ERROR_SUCCESS);
  EXPECT_EQ(static_cast<int>(anchor_.RemoveFile(L"link").status),
            static_cast<int>(AnchorStatus::kNotEmpty));
  EXPECT_FALSE(FileExists(At(L"emptylink")));
  EXPECT_FALSE(FileExists(At(L"filelink")));
  EXPECT_EQ(ReadFileBytes(At(L"link\\theirs.txt")), "theirs");
}

TEST_F(AnchoredFolderTest, OpensFromTheVolumeRoot) {
  Folder(L"a");
  Write(L"a\\f.txt");
  AnchoredFolder folder;
  // The ".." after the missing "x" and the trailing "/" are resolved before the walk, so the
  // folder opened is "a".
  ASSERT_TRUE(folder.OpenFromRoot(At(L"x\\..\\a/")).Done());
  ItemKind kind = ItemKind::kMissing;
  ASSERT_TRUE(folder.Inspect(L"f.txt", &kind).Done());
  EXPECT_EQ(static_cast<int>(kind), static_cast<int>(ItemKind::kFile));
  std::wstring name;
  // OpenParentFromRoot opens the containing folder into folder and hands back the last name
  // separately, here "f.txt".
  ASSERT_TRUE(OpenParentFromRoot(At(L"a\\f.txt"), &folder, &name).Done());
  EXPECT_EQ(name, L"f.txt");
  ASSERT_TRUE(folder.Inspect(name, &kind).Done());
  EXPECT_EQ(static_cast<int>(kind), static_cast<int>(ItemKind::kFile));
  // A volume root has no last name to split off, so it is refused with ERROR_INVALID_NAME.
  ExpectResult(OpenParentFromRoot(L"C:\\", &folder, &name), AnchorStatus::kFailed,
               ERROR_INVALID_NAME);
  // A file as the target folder gives kWrongKind with ERROR_DIRECTORY; a missing level gives
  // kMissing with ERROR_PATH_NOT_FOUND.
  ExpectResult(folder.OpenFromRoot(At(L"a\\f.txt")), AnchorStatus::kWrongKind, ERROR_DIRECTORY);
  ExpectResult(folder.OpenFromRoot(At(L"none\\deeper")), AnchorStatus::kMissing,
               ERROR_PATH_NOT_FOUND);
}

// A folder swapped for a link between two calls is refused at the second; one swapped during
// a call, after its handle was looked at, does not turn the call: it goes on in the folder
// that was looked at.
TEST_F(AnchoredFolderTest, AFolderSwappedForALinkDoesNotTurnTheRemoval) {
  Folder(L"a");
  Write(L"a\\one.txt");
  Write(L"a\\two.txt");
  LinkStandIns links;
  // The first removal passes through the real folder "a".
  ASSERT_TRUE(anchor_.RemoveFile(L"a\\one.txt").Done());
  ASSERT_TRUE(MoveFileW(At(L"a").c_str(), At(L"moved").c_str()));
  Folder(L"a");
  Write(L"a\\two.txt", "theirs");
  ASSERT_TRUE(links.Mark(At(L"a")));
  ExpectResult(anchor_.RemoveFile(L"a\\two.txt"), AnchorStatus::kBehindLink, kErrorStoppedOnLink);
  EXPECT_EQ(ReadFileBytes(At(L"a\\two.txt")), "theirs");
  EXPECT_TRUE(FileExists(At(L"moved\\two.txt")));

  // Wine's deletion on close leaves a file whose folder was renamed while it was open, so the
  // swap during a call is shown with a creation.
  Folder(L"b");
  bool swapped = false;
  links.OnLook([&](HANDLE item) {
    if (swapped || !SameItem(item, At(L"b"))) return;
    swapped = true;
    ASSERT_TRUE(MoveFileW(At(L"b").c_str(), At(L"b-old").c_str()));
    Folder(L"b");
    ASSERT_TRUE(links.Mark(At(L"b")));
  });
  UniqueHandle file;
  ExpectResult(anchor_.MakeFile(L"b\\new.txt", ExistingFile::kFail, GENERIC_WRITE, 0, &file),
               AnchorStatus::kDone, ERROR_SUCCESS);
  EXPECT_TRUE(swapped);
  EXPECT_TRUE(FileExists(At(L"b-old\\new.txt")));
  EXPECT_FALSE(FileExists(At(L"b\\new.txt")));
}
