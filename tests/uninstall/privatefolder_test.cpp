// Private folders (the uninstaller's copy, an installation's journal): made new with an access list of
// its own (SYSTEM, the Administrators and the owner, nothing inherited). Wine does not keep a
// folder's access list (it answers with one made from the Unix permissions), so the list is
// checked as the descriptor that the folder is created with.
#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "privatefolder.h"
#include "scopeguard.h"
#include "testsupport.h"

namespace {

std::wstring SidText(PSID sid) {
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(sid, &text)) return std::wstring();
  std::wstring result = text;
  LocalFree(text);
  return result;
}

TEST(PrivateFolder, AccessListGrantsOnlySystemAdministratorsAndTheOwner) {
  const std::wstring owner = L"S-1-5-21-1-2-3-1000";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
      PrivateFolderAccess(owner).c_str(), SDDL_REVISION_1, &descriptor, nullptr));
  auto freeDescriptor = MakeScopeGuard([descriptor] { LocalFree(descriptor); });
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
  EXPECT_TRUE(control & SE_DACL_PROTECTED) << "nothing of the temporary folder is inherited";
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL acl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted));
  ASSERT_TRUE(present && acl != nullptr);
  std::set<std::wstring> granted;
  for (DWORD i = 0; i < acl->AceCount; ++i) {
    ACCESS_ALLOWED_ACE* ace = nullptr;
    ASSERT_TRUE(GetAce(acl, i, reinterpret_cast<void**>(&ace)));
    EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_EQ(ace->Header.AceFlags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    EXPECT_EQ(ace->Mask, static_cast<DWORD>(FILE_ALL_ACCESS));
    granted.insert(SidText(&ace->SidStart));
  }
  EXPECT_EQ(granted, (std::set<std::wstring>{L"S-1-5-18", L"S-1-5-32-544", owner}));
}

std::wstring TempFolderForTest() {
  wchar_t folder[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, folder);
  return folder;
}

TEST(PrivateFolder, IsANewFolderEachTime) {
  std::wstring first;
  std::wstring second;
  const std::wstring prefix = L"QLMUninstall-" + std::to_wstring(GetCurrentProcessId()) + L"-";
  ASSERT_TRUE(CreatePrivateFolder(TempFolderForTest(), prefix, first));
  ASSERT_TRUE(CreatePrivateFolder(TempFolderForTest(), prefix, second));
  auto remove = MakeScopeGuard([&] {
    RemoveDirectoryW(first.c_str());
    RemoveDirectoryW(second.c_str());
  });
  EXPECT_NE(first, second);
  for (const std::wstring& folder : {first, second}) {
    EXPECT_TRUE(FileExists(folder));
    const std::wstring name = folder.substr(folder.find_last_of(L'\\') + 1);
    EXPECT_EQ(name.rfind(prefix, 0), 0u);
  }
}

}  // namespace
