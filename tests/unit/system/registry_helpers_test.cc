/*
 * Tests the registry helpers that read, store and remove string values under the browser key, and
 * the helper that reads a stored file path. Each fixture test redirects HKEY_CURRENT_USER to a
 * scratch key through ScopedRegistryRedirect, so the helpers run in a hive that is thrown away.
 * SetRaw, GetRaw and KeyExists reach the values directly in the 32-bit view the helpers use, in
 * order to plant data and check the results. Beyond return values, the tests check the last
 * Windows error and the single log line each call writes. RegistryViewTest alone runs against the
 * real hive, to show that both views see the values.
 */
#include "system/registry_helpers.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/file_util.h"
#include "base/scoped_hkey.h"
#include "base/string_conversion.h"
#include "captured_log.h"
#include "scoped_real_registry.h"
#include "scoped_registry_redirect.h"
#include "system/registry_values.h"
#include "test_util.h"

namespace lite {
namespace {

constexpr wchar_t kBrowserKey[] = L"Software\\Zelmar\\ZelmarBrowser";
const std::string kBrowserKeyText = "HKEY_CURRENT_USER\\Software\\Zelmar\\ZelmarBrowser\\";

// Points HKEY_CURRENT_USER of this process at a scratch key for the test,
// so that the helpers run against a hive of their own that is thrown away.
class RegistryHelpersTest : public testing::Test {
 protected:
  void SetUp() override {
    // If the redirect could not be set up, the tests below would delete keys in the real hive, so
    // they stop here.
    ASSERT_TRUE(scratch_.ok());
    // The tests delete keys freely; make sure they only reach the scratch key.
    ScopedHKey probe;
    // A volatile key is used so the probe disappears even if cleanup never runs.
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, L"probe", 0, nullptr, REG_OPTION_VOLATILE,
                                KEY_READ, nullptr, probe.receive(), nullptr),
              ERROR_SUCCESS);
    probe.reset();
    // Finding under the scratch key the probe just created through HKEY_CURRENT_USER proves the
    // redirect is in force.
    ASSERT_EQ(::RegOpenKeyExW(scratch_.key(), L"probe", 0, KEY_READ, probe.receive()),
              ERROR_SUCCESS);
  }

  // Writes raw data, bypassing the helpers, in the view they use.
  static void SetRaw(const wchar_t* key_path,
                     const wchar_t* name,
                     DWORD type,
                     const void* data,
                     DWORD bytes) {
    ScopedHKey key;
    // KEY_WOW64_32KEY matches the view the helpers use, so planted values are where they look.
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, key_path, 0, nullptr, 0,
                                KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, key.receive(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(::RegSetValueExW(key.get(), name, 0, type, static_cast<const BYTE*>(data), bytes),
              ERROR_SUCCESS);
  }
  // Type and bytes of a value, or false when it cannot be queried.
  static bool GetRaw(const wchar_t* key_path,
                     const wchar_t* name,
                     DWORD* type,
                     std::vector<BYTE>* data,
                     REGSAM view = KEY_WOW64_32KEY) {
    ScopedHKey key;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, key_path, 0, KEY_QUERY_VALUE | view, key.receive()) !=
        ERROR_SUCCESS) {
      return false;
    }
    DWORD size = 0;
    // The first query only learns the size; the second fills a buffer of that size.
    if (::RegQueryValueExW(key.get(), name, nullptr, type, nullptr, &size) != ERROR_SUCCESS) {
      return false;
    }
    data->assign(size, 0);
    return ::RegQueryValueExW(key.get(), name, nullptr, type, data->data(), &size) == ERROR_SUCCESS;
  }
  static bool KeyExists(const wchar_t* key_path) {
    ScopedHKey key;
    return ::RegOpenKeyExW(HKEY_CURRENT_USER, key_path, 0, KEY_READ | KEY_WOW64_32KEY,
                           key.receive()) == ERROR_SUCCESS;
  }

  // The redirect lasts for the whole test and is undone when the fixture is destroyed.
  ScopedRegistryRedirect scratch_{HKEY_CURRENT_USER, L"registry"};
};

std::vector<BYTE> Bytes(const std::wstring& text, bool terminated) {
  // The count is in bytes. For example, L"abc" gives 8 bytes with its terminator and 6 without it.
  const size_t count = (text.size() + (terminated ? 1 : 0)) * sizeof(wchar_t);
  const BYTE* begin = reinterpret_cast<const BYTE*>(text.c_str());
  return std::vector<BYTE>(begin, begin + count);
}

TEST_F(RegistryHelpersTest, BrowserKeyIsFixedAndKept) {
  EXPECT_STREQ(BrowserRegistryKey(), kBrowserKey);
  EXPECT_EQ(BrowserRegistryKey(), BrowserRegistryKey());
}

TEST_F(RegistryHelpersTest, ReadsStringKindsWithinTheBufferLimit) {
  ASSERT_TRUE(::SetEnvironmentVariableW(L"LITE_REG_TEST", L"C:\\expanded"));
  ASSERT_TRUE(::SetEnvironmentVariableW(L"LITE_REG_TEST_500", std::wstring(500, L'e').c_str()));
  wchar_t temp[MAX_PATH];
  const DWORD temp_length = ::GetEnvironmentVariableW(L"TEMP", temp, MAX_PATH);
  ASSERT_GT(temp_length, 0u);
  const DWORD dword = 7;
  const BYTE binary[] = {'a', 0, 'b', 0, 0, 0};

  struct Case {
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
    bool ok;
    std::wstring value;  // when ok
    DWORD error;         // when not ok
  };
  // The read buffer is 2048 bytes. 1023 characters plus the terminator fill it exactly, while 1024
  // characters fail with ERROR_MORE_DATA even without a stored terminator, since no room remains
  // for one. An embedded null ends the string. Expansion keeps unknown variables as written, and
  // its result is held to the same 1023 characters: two 500-character variables plus 23 z's fit,
  // and plus 24 do not. Types other than REG_SZ and REG_EXPAND_SZ fail with ERROR_CANTREAD.
  const Case cases[] = {
      {"plain", REG_SZ, Bytes(L"hello", true), true, L"hello"},
      {"empty", REG_SZ, Bytes(L"", true), true, L""},
      {"no data at all", REG_SZ, {}, true, L""},
      {"1023 characters fill 2048 bytes", REG_SZ, Bytes(std::wstring(1023, L'x'), true), true,
       std::wstring(1023, L'x')},
      {"1024 characters", REG_SZ, Bytes(std::wstring(1024, L'x'), true), false, L"",
       ERROR_MORE_DATA},
      {"2000 characters", REG_SZ, Bytes(std::wstring(2000, L'x'), true), false, L"",
       ERROR_MORE_DATA},
      // Stored by another program without the terminating null.
      {"unterminated", REG_SZ, Bytes(L"abc", false), true, L"abc"},
      {"unterminated 1024 characters", REG_SZ, Bytes(std::wstring(1024, L'y'), false), false, L"",
       ERROR_MORE_DATA},
      {"embedded null", REG_SZ, Bytes(std::wstring(L"ab\0cd", 5), true), true, L"ab"},
      {"expand", REG_EXPAND_SZ, Bytes(L"%LITE_REG_TEST%\\file", true), true, L"C:\\expanded\\file"},
      {"expand TEMP", REG_EXPAND_SZ, Bytes(L"%TEMP%\\setup", true), true,
       std::wstring(temp, temp_length) + L"\\setup"},
      {"expand unknown variable", REG_EXPAND_SZ, Bytes(L"%LITE_REG_UNSET%\\x", true), true,
       L"%LITE_REG_UNSET%\\x"},
      {"expand to 1023 characters", REG_EXPAND_SZ,
       Bytes(L"%LITE_REG_TEST_500%%LITE_REG_TEST_500%" + std::wstring(23, L'z'), true), true,
       std::wstring(500, L'e') + std::wstring(500, L'e') + std::wstring(23, L'z')},
      {"expand to 1024 characters", REG_EXPAND_SZ,
       Bytes(L"%LITE_REG_TEST_500%%LITE_REG_TEST_500%" + std::wstring(24, L'z'), true), false, L"",
       ERROR_MORE_DATA},
      {"dword", REG_DWORD,
       std::vector<BYTE>(reinterpret_cast<const BYTE*>(&dword),
                         reinterpret_cast<const BYTE*>(&dword) + 4),
       false, L"", ERROR_CANTREAD},
      {"binary", REG_BINARY, std::vector<BYTE>(binary, binary + sizeof(binary)), false, L"",
       ERROR_CANTREAD},
      {"multi string", REG_MULTI_SZ, std::vector<BYTE>(binary, binary + sizeof(binary)), false, L"",
       ERROR_CANTREAD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case writes the same value name, so each case overwrites the last one's data.
    SetRaw(kBrowserKey, L"v", c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
    ScopedLogCapture log;
    std::wstring value = L"untouched";
    ::SetLastError(0);
    // The last error is cleared first, so the error checked below comes from this read.
    EXPECT_EQ(ReadValueFromRegistry(kBrowserKey, L"v", &value), c.ok);
    const std::vector<CapturedLine> lines = log.lines();
    // Success and failure both write exactly one line, at info severity.
    ASSERT_EQ(lines.size(), 1u) << log.Dump();
    EXPECT_EQ(lines[0].severity, LOG_INFO);
    EXPECT_EQ(lines[0].function, "ReadValueFromRegistry");
    if (c.ok) {
      EXPECT_EQ(value, c.value);
      // The expected text has no space between the value name and "which", matching what the
      // helper writes.
      EXPECT_EQ(lines[0].message,
                "Read " + kBrowserKeyText + "vwhich is \"" + WideToUTF8(c.value) + "\"");
    } else {
      EXPECT_EQ(::GetLastError(), c.error);
      // A failed read leaves the output string as it was.
      EXPECT_EQ(value, L"untouched");
      EXPECT_EQ(lines[0].message, "Failed to read " + kBrowserKeyText + "v");
    }
  }
}

TEST_F(RegistryHelpersTest, ReadOfMissingKeyOrValueFails) {
  ScopedLogCapture log;
  std::wstring value;
  // A missing key fails with ERROR_FILE_NOT_FOUND.
  EXPECT_FALSE(ReadValueFromRegistry(L"Software\\Zelmar\\Absent", L"brand", &value));
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(KeyExists(L"Software\\Zelmar\\Absent"));  // reading never creates

  // Storing another value makes the key exist, so this part checks a missing value inside an
  // existing key. ReadBrowserValue then returns an empty string.
  StoreBrowserValue(L"other", L"x");
  log.clear();
  EXPECT_EQ(ReadBrowserValue(kRegValueBrand), L"");
  EXPECT_TRUE(log.Contains(LOG_INFO, "ReadValueFromRegistry",
                           "Failed to read " + kBrowserKeyText + "brand"))
      << log.Dump();
}

TEST_F(RegistryHelpersTest, StoreWritesTerminatedStringAndCreatesKey) {
  // The scratch hive starts empty, so the first store must also create the key.
  ASSERT_FALSE(KeyExists(kBrowserKey));
  struct Case {
    std::wstring value;
  };
  // The cases are a short value, an empty one, the longest value a read accepts, and non-ASCII
  // characters, which are logged as UTF-8.
  const Case cases[] = {{L"ru"}, {L""}, {std::wstring(1023, L'q')}, {L"\x0436\x0443\x043A"}};
  for (const Case& c : cases) {
    ScopedLogCapture log;
    EXPECT_TRUE(StoreBrowserValue(kRegValueLang, c.value));
    EXPECT_TRUE(log.Contains(LOG_INFO, "StoreValueInRegistry",
                             "Stored " + kBrowserKeyText + "lang = " + WideToUTF8(c.value)))
        << log.Dump();
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_TRUE(GetRaw(kBrowserKey, L"lang", &type, &data));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // The stored bytes include the terminator, so an empty value is 2 bytes and not 0.
    EXPECT_EQ(data, Bytes(c.value, true));
    // Reading back returns the same string, which shows store and read agree.
    EXPECT_EQ(ReadBrowserValue(kRegValueLang), c.value);
  }
}

TEST_F(RegistryHelpersTest, StoreFailureIsReported) {
  // A volatile key cannot get a lasting subkey, so creating the target fails.
  ScopedHKey parent;
  ASSERT_EQ(
      ::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Volatile", 0, nullptr, REG_OPTION_VOLATILE,
                        KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, parent.receive(), nullptr),
      ERROR_SUCCESS);
  ScopedLogCapture log;
  // The target's parent is volatile, so creating the lasting subkey fails and the store returns
  // false.
  EXPECT_FALSE(StoreValueInRegistry(L"Software\\Volatile\\Lasting", L"brand", L"b"));
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_CHILD_MUST_BE_VOLATILE));
  // Failures are logged at info severity, like successes.
  EXPECT_TRUE(
      log.Contains(LOG_INFO, "StoreValueInRegistry",
                   "Failed to store HKEY_CURRENT_USER\\Software\\Volatile\\Lasting\\brand = b"))
      << log.Dump();
}

TEST_F(RegistryHelpersTest, RemoveDeletesOnlyExistingValues) {
  struct Case {
    const char* name;
    bool key_exists;
    bool value_exists;
    bool ok;
    const char* log;
  };
  const Case cases[] = {
      {"present", true, true, true, "Removed "},
      {"value missing", true, false, false, "Failed to remove "},
      {"key missing", false, false, false, "Failed to remove "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Zelmar");
    // 4 bytes are L"k" and its terminator. The keep value shows whether removal disturbs other
    // values.
    if (c.key_exists) SetRaw(kBrowserKey, L"keep", REG_SZ, L"k", 4);
    if (c.value_exists) SetRaw(kBrowserKey, L"ClidsFile", REG_SZ, L"c", 4);
    ScopedLogCapture log;
    ::SetLastError(0);
    EXPECT_EQ(RemoveBrowserValue(kRegValueClidsFile), c.ok);
    if (!c.ok) {
      // A missing value and a missing key both give ERROR_FILE_NOT_FOUND.
      EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    }
    EXPECT_TRUE(
        log.Contains(LOG_INFO, "RemoveValueFromRegistry", c.log + kBrowserKeyText + "ClidsFile"))
        << log.Dump();
    DWORD type;
    std::vector<BYTE> data;
    EXPECT_FALSE(GetRaw(kBrowserKey, L"ClidsFile", &type, &data));
    // The key stays, and is there even if it was missing before.
    EXPECT_TRUE(KeyExists(kBrowserKey));
    // keep is found only when it was planted, so removal leaves other values in place.
    EXPECT_EQ(GetRaw(kBrowserKey, L"keep", &type, &data), c.key_exists);
  }
}

// ReadFilePathFromRegistry returns the stored path only while a file or folder exists there.
// Otherwise it returns an empty string, and the log line shows what was returned.
TEST_F(RegistryHelpersTest, FilePathOnlyWhileSomethingExistsThere) {
  ScopedTempFolder folder;
  const std::wstring file = folder.Child(L"brand.cab");
  ASSERT_TRUE(WriteWholeFile(file, "cab"));
  const std::wstring deleted = folder.Child(L"gone.cab");
  struct Case {
    const char* name;
    bool has_value;
    std::wstring stored;
    std::wstring expected;
  };
  const Case cases[] = {
      {"file", true, file, file},
      {"folder", true, folder.path(), folder.path()},
      {"deleted file", true, deleted, L""},
      {"no value", false, L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing first gives each case a clean start; its result does not matter here.
    RemoveBrowserValue(kRegValueBrandFile);
    if (c.has_value) {
      ASSERT_TRUE(StoreBrowserValue(kRegValueBrandFile, c.stored));
    }
    ScopedLogCapture log;
    EXPECT_EQ(ReadFilePathFromRegistry(kRegValueBrandFile), c.expected);
    EXPECT_TRUE(log.Contains(
        LOG_INFO, "ReadFilePathFromRegistry",
        "Read " + kBrowserKeyText + "BrandFile which is \"" + WideToUTF8(c.expected) + "\""))
        << log.Dump();
  }
}

// The helpers work in the 32-bit view; the current user's Software branch
// is shared between the views, so a 64-bit setup sees the same values.
TEST(RegistryViewTest, ValuesAreSharedWithThe64BitView) {
  // The views are a property of the real hive, not of a scratch key: this
  // test alone works there, under a value name no other process uses.
  ScopedRealRegistry real_hive;
  // The test stops here when the real hive could not be reached.
  ASSERT_TRUE(real_hive.ok());
  // The process id in the value name keeps parallel runs from touching each other's value.
  const std::wstring name = L"lite_view_test_" + std::to_wstring(::GetCurrentProcessId());
  ScopedHKey existing;
  // Remembers whether the key existed before, so cleanup deletes only keys this test created.
  const bool key_existed =
      ::RegOpenKeyExW(HKEY_CURRENT_USER, kBrowserKey, 0, KEY_READ | KEY_WOW64_32KEY,
                      existing.receive()) == ERROR_SUCCESS;
  existing.reset();
  ASSERT_TRUE(StoreBrowserValue(name, L"shared"));
  // The value must be visible through the 32-bit view, the 64-bit view and the default view alike.
  for (REGSAM view : {REGSAM(KEY_WOW64_32KEY), REGSAM(KEY_WOW64_64KEY), REGSAM(0)}) {
    SCOPED_TRACE(view);
    ScopedHKey key;
    ASSERT_EQ(
        ::RegOpenKeyExW(HKEY_CURRENT_USER, kBrowserKey, 0, KEY_QUERY_VALUE | view, key.receive()),
        ERROR_SUCCESS);
    wchar_t buffer[32] = {};
    // One character less than the buffer is offered, so the zeroed last character always ends the
    // string even if the stored value lacks a terminator.
    DWORD size = sizeof(buffer) - sizeof(wchar_t);
    EXPECT_EQ(::RegQueryValueExW(key.get(), name.c_str(), nullptr, nullptr,
                                 reinterpret_cast<BYTE*>(buffer), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(buffer, L"shared");
  }
  ScopedHKey redirected;
  // No Wow6432Node copy exists in the 64-bit view, so the value was not redirected there.
  EXPECT_NE(::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Wow6432Node\\Zelmar\\ZelmarBrowser", 0,
                            KEY_READ | KEY_WOW64_64KEY, redirected.receive()),
            ERROR_SUCCESS);
  EXPECT_TRUE(RemoveBrowserValue(name));
  if (!key_existed) {
    // Fails harmlessly when the keys hold anything else.
    ::RegDeleteKeyExW(HKEY_CURRENT_USER, kBrowserKey, KEY_WOW64_32KEY, 0);
    ::RegDeleteKeyExW(HKEY_CURRENT_USER, L"Software\\Zelmar", KEY_WOW64_32KEY, 0);
  }
}

}  // namespace
}  // namespace lite
