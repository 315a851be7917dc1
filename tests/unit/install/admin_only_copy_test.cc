/*
 * Tests the path checks and copying used by the install step. IsLocalDrivePath admits only plain
 * absolute drive-letter paths, and IsInsideFolder matches whole path components without regard to
 * case. Each AdminOnlyFolder is a new directory that is removed with its contents when the object
 * goes. CopyWithoutFollowingLinks copies a regular file only to a new name and copies nothing
 * through a symbolic link.
 */
#include "install/admin_only_copy.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "base/file_util.h"
#include "test_util.h"

namespace lite {
namespace {

// Rejected: UNC and prefixed namespaces; relative, drive-relative or rootless paths; dot and empty
// components; a colon after the drive; forward slashes; the bare root; a non-letter drive; and the
// empty string.
TEST(AdminOnlyCopyTest, LocalDrivePathsOnly) {
  const struct {
    const wchar_t* path;
    bool local;
  } cases[] = {
      {L"C:\\users\\u\\Temp\\zb1.tmp", true},
      {L"c:\\a", true},
      {L"\\\\server\\share\\zb1.tmp", false},         // UNC, WebDAV
      {L"\\\\?\\C:\\users\\u\\Temp\\zb1.tmp", false},  // no parsing, any name
      {L"\\\\.\\C:\\zb1.tmp", false},                  // device namespace
      {L"zb1.tmp", false},
      {L"C:zb1.tmp", false},
      {L"\\users\\zb1.tmp", false},
      {L"C:\\users\\..\\Windows\\zb1.tmp", false},
      {L"C:\\users\\.\\zb1.tmp", false},
      {L"C:\\users\\\\zb1.tmp", false},
      {L"C:\\users\\zb1.tmp:stream", false},
      {L"C:/users/zb1.tmp", false},
      {L"C:\\", false},
      {L"1:\\zb1.tmp", false},
      {L"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsLocalDrivePath(c.path), c.local) << c.path;
}

// A match must end at a separator, so TempOther is not inside Temp. The folder is not inside
// itself, a trailing separator on it is optional, and .. is not resolved, so such a path fails.
TEST(AdminOnlyCopyTest, InsideAFolderByWholeComponents) {
  const std::wstring temp = L"C:\\users\\u\\Temp\\";
  EXPECT_TRUE(IsInsideFolder(L"C:\\users\\u\\Temp\\data.json", temp));
  EXPECT_TRUE(IsInsideFolder(L"c:\\USERS\\u\\temp\\sub\\data.json", L"C:\\users\\u\\Temp"));
  EXPECT_FALSE(IsInsideFolder(L"C:\\users\\u\\Temp", temp));
  EXPECT_FALSE(IsInsideFolder(L"C:\\users\\u\\TempOther\\data.json", L"C:\\users\\u\\Temp"));
  EXPECT_FALSE(IsInsideFolder(L"C:\\Windows\\win.ini", temp));
  EXPECT_FALSE(IsInsideFolder(L"C:\\users\\u\\Temp\\..\\..\\x", temp));
  EXPECT_FALSE(IsInsideFolder(L"C:\\users\\u\\Temp\\x", L""));
}

// Two live instances get different directories, and the first is gone after the scope ends even
// with a file left in it.
TEST(AdminOnlyCopyTest, FolderIsFreshAndGoesWithEverythingInIt) {
  std::wstring path;
  {
    AdminOnlyFolder first;
    AdminOnlyFolder second;
    ASSERT_TRUE(first.valid());
    ASSERT_TRUE(second.valid());
    EXPECT_NE(first.path(), second.path());
    path = first.path();
    EXPECT_EQ(::GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    ASSERT_TRUE(WriteWholeFile(path + L"\\zb1.tmp", "bytes"));
  }
  EXPECT_FALSE(PathExists(path));
}

TEST(AdminOnlyCopyTest, CopiesPlainFilesOnly) {
  ScopedTempFolder source;
  ScopedTempFolder target;
  ASSERT_TRUE(WriteWholeFile(source.Child(L"zb1.tmp"), std::string(200000, 'z')));
  // The 200000-byte content must arrive whole.
  EXPECT_EQ(CopyWithoutFollowingLinks(source.Child(L"zb1.tmp"), target.Child(L"copy")),
            CopyResult::kCopied);
  EXPECT_EQ(ReadWholeFile(target.Child(L"copy")), std::string(200000, 'z'));
  // Never over a file that is there already.
  EXPECT_EQ(CopyWithoutFollowingLinks(source.Child(L"zb1.tmp"), target.Child(L"copy")),
            CopyResult::kRefused);
  // A missing source reports kMissing; a directory as source reports kRefused.
  EXPECT_EQ(CopyWithoutFollowingLinks(source.Child(L"absent.tmp"), target.Child(L"a")),
            CopyResult::kMissing);
  ASSERT_TRUE(::CreateDirectoryW(source.Child(L"folder").c_str(), nullptr));
  EXPECT_EQ(CopyWithoutFollowingLinks(source.Child(L"folder"), target.Child(L"f")),
            CopyResult::kRefused);
}

// A link put where the archive was: its target is never read.
TEST(AdminOnlyCopyTest, DoesNotFollowALinkInThePath) {
  ScopedTempFolder source;
  ScopedTempFolder target;
  ScopedTempFolder elsewhere;
  ASSERT_TRUE(WriteWholeFile(elsewhere.Child(L"unsigned.exe"), "elsewhere"));
  ASSERT_TRUE(::CreateDirectoryW(source.Child(L"real").c_str(), nullptr));
  if (!::CreateSymbolicLinkW(source.Child(L"zb1.tmp").c_str(),
                             elsewhere.Child(L"unsigned.exe").c_str(), 0) ||
      !::CreateSymbolicLinkW(source.Child(L"dir").c_str(), elsewhere.path().c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY)) {
    // Making symbolic links needs a right the test may lack, so the test skips instead of failing.
    GTEST_SKIP() << "this system cannot make symbolic links: " << ::GetLastError();
  }
  // Windows opens the link itself (a reparse point: refused) and resolves a
  // linked folder elsewhere (refused); Wine reports both as not found.
  // Either way nothing of the target is copied.
  EXPECT_NE(CopyWithoutFollowingLinks(source.Child(L"zb1.tmp"), target.Child(L"a")),
            CopyResult::kCopied);
  // Here the link is a folder in the middle of the path, not the file itself.
  EXPECT_NE(CopyWithoutFollowingLinks(source.Child(L"dir") + L"\\unsigned.exe",
                                      target.Child(L"b")),
            CopyResult::kCopied);
  // Beyond the result, no file may appear at either target.
  EXPECT_FALSE(PathExists(target.Child(L"a")));
  EXPECT_FALSE(PathExists(target.Child(L"b")));
}

}  // namespace
}  // namespace lite
