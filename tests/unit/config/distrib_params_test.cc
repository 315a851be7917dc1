/*
 * Tests the parsing of distribution tag text into a key/value map, its JSON dump, and the
 * DistribParams object that takes the tag from the installer switch or the executable, stores it,
 * writes the dump and answers option questions. Test subclasses replace the storage step and the
 * executable path, so Initialize runs without the registry. ParamsFor builds an initialised object
 * straight from tag text for the reader, elevation and download-address tests.
 */
#include "config/distrib_params.h"

#include <gtest/gtest.h>

#include "base/file_util.h"
#include "config/brand_info.h"
#include "config/service_hosts.h"
#include "process/installer_command_line.h"
#include "test_util.h"

namespace lite {
namespace {

TEST(DistribParamsTextTest, ParsesPairs) {
  struct Case {
    const char* text;
    DistribParamsMap expected;
  };
  // Pairs split on '&' and on the first '=' only; a later duplicate key wins, a bare key gets an
  // empty value, keys stay case-sensitive, and values are neither decoded nor trimmed. A trailing
  // '&' adds nothing, though the empty pieces of "&&" give one empty key.
  const Case cases[] = {
      {"", {}},
      {"a=1&a=2", {{"a", "2"}}},
      {"flag&x=1", {{"flag", ""}, {"x", "1"}}},
      {"&&", {{"", ""}}},
      {"=v", {{"", "v"}}},
      {"k=a=b", {{"k", "a=b"}}},
      {"Lang=%41+b&lang= x ", {{"Lang", "%41+b"}, {"lang", " x "}}},
      {"a=1&", {{"a", "1"}}},
      {std::string("n=\xFF\0z", 5).c_str(), {{"n", "\xFF"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDistribParamsText(c.text), c.expected) << c.text;
  // Passed as a sized std::string, the text keeps its embedded NUL inside the value, and the pair
  // after it is still read.
  EXPECT_EQ(ParseDistribParamsText(std::string("n=a\0b&m", 7)),
            (DistribParamsMap{{"n", std::string("a\0b", 3)}, {"m", ""}}));
}

TEST(DistribParamsTextTest, DumpsJsonInKeyOrderWithoutEscapes) {
  EXPECT_EQ(DistribParamsToJson({{"stat", "1"}, {"lang", "ru"}}),
            "{\n  \"lang\": \"ru\",\n  \"stat\": \"1\"\n}");
  // Keys come out in byte order, so "B" sorts before "city"; any pair whose key or value is not
  // valid UTF-8 is dropped, quotes gain a backslash, and valid multi-byte text is written as it
  // is.
  EXPECT_EQ(DistribParamsToJson({{"city", "\xC4\xB0stanbul"}, {"bad", "\xFF"}, {"\xC0", "x"},
                                 {"B", "\"q\""}}),
            "{\n  \"B\": \"\\\"q\\\"\",\n  \"city\": \"\xC4\xB0stanbul\"\n}");
  // An empty map dumps as "{}" with no line breaks.
  EXPECT_EQ(DistribParamsToJson({}), "{}");
}

// Initialisation with the registry and the executable path replaced.
class TestDistribParams : public DistribParams {
 public:
  explicit TestDistribParams(std::wstring tagged_file) : tagged_file_(std::move(tagged_file)) {}
  // The last text handed to StoreRawParams, and below it how many times that was called.
  std::string stored;
  int store_calls = 0;

 protected:
  void StoreRawParams(const std::string& text) override {
    stored = text;
    ++store_calls;
  }
  std::wstring GetTaggedFilePath() override { return tagged_file_; }

 private:
  std::wstring tagged_file_;
};

TEST(DistribParamsTest, InitializesFromTheSwitchAndWritesTheDump) {
  ScopedTempFolder folder;
  TestDistribParams params(L"");
  const auto command_line =
      InstallerCommandLine::FromString(L"x.exe \"--distr-info-params=stat=1&lang=tr&def=1\"");
  // The folder argument is joined directly with the dump name, so it must end in a backslash.
  EXPECT_TRUE(params.Initialize(command_line, folder.path() + L"\\"));
  EXPECT_EQ(params.stored, "stat=1&lang=tr&def=1");
  EXPECT_EQ(params.dump_path(), folder.Child(L"distrib_info"));
  EXPECT_EQ(ReadWholeFile(params.dump_path()),
            "{\n  \"def\": \"1\",\n  \"lang\": \"tr\",\n  \"stat\": \"1\"\n}");
  std::string value;
  EXPECT_TRUE(params.GetParam("lang", &value));
  EXPECT_EQ(value, "tr");
  EXPECT_FALSE(params.GetParam("Lang", &value));
}

TEST(DistribParamsTest, WithoutAnyTagNothingIsWritten) {
  ScopedTempFolder folder;
  // An empty switch value falls through to the executable, which here is
  // a file without a signature.
  const std::wstring plain = folder.Child(L"plain.exe");
  ASSERT_TRUE(WriteWholeFile(plain, "MZ not really"));
  // Both an empty tagged path and an unsigned executable leave Initialize with no tag: it returns
  // false, stores nothing and sets no dump path.
  for (const std::wstring& tagged : {std::wstring(), plain}) {
    TestDistribParams params(tagged);
    EXPECT_FALSE(params.Initialize(InstallerCommandLine::FromString(L"x.exe --distr-info-params="),
                                   folder.path() + L"\\"));
    EXPECT_EQ(params.store_calls, 0);
    EXPECT_TRUE(params.dump_path().empty());
    EXPECT_TRUE(params.params().empty());
    EXPECT_FALSE(PathExists(folder.Child(L"distrib_info")));
  }
}

TEST(DistribParamsTest, DumpPathStaysWhenTheFileCannotBeWritten) {
  ScopedTempFolder folder;
  TestDistribParams params(L"");
  // Writing into a folder that does not exist still counts as success, and dump_path keeps the
  // address it tried.
  EXPECT_TRUE(params.Initialize(InstallerCommandLine::FromString(L"x.exe --distr-info-params=a=1"),
                                folder.Child(L"missing\\")));
  EXPECT_EQ(params.dump_path(), folder.Child(L"missing\\distrib_info"));
}

class ParamsFor : public DistribParams {
 public:
  // folder_ is built before this body runs, so its path exists when Initialize writes the dump
  // there; the tag text is widened byte by byte into the quoted switch.
  explicit ParamsFor(const std::string& text) {
    Initialize(InstallerCommandLine::FromString(L"x.exe \"--distr-info-params=" +
                                                std::wstring(text.begin(), text.end()) + L"\""),
               folder_.path() + L"\\");
  }

 protected:
  void StoreRawParams(const std::string&) override {}

 private:
  ScopedTempFolder folder_;
};

TEST(DistribParamsTest, OptionReaders) {
  bool value = true;
  // GetMakeDefault rejects a non-number but still clears the output; 2 is accepted and read as no,
  // and only 1 gives yes.
  EXPECT_FALSE(ParamsFor("def=yes").GetMakeDefault(&value));
  EXPECT_FALSE(value);
  EXPECT_TRUE(ParamsFor("def=2").GetMakeDefault(&value));
  EXPECT_FALSE(value);
  EXPECT_TRUE(ParamsFor("def=1").GetMakeDefault(&value));
  EXPECT_TRUE(value);

  // statpromo is compared case-sensitively with "true", a stat key decides over it, and stat=0
  // makes the reader return false.
  EXPECT_TRUE(ParamsFor("statpromo=TRUE").GetStatistics(&value));
  EXPECT_FALSE(value);
  EXPECT_TRUE(ParamsFor("statpromo=true").GetStatistics(&value));
  EXPECT_TRUE(value);
  EXPECT_TRUE(ParamsFor("stat=2&statpromo=true").GetStatistics(&value));
  EXPECT_FALSE(value);
  EXPECT_FALSE(ParamsFor("stat=0").GetStatistics(&value));

  EXPECT_TRUE(ParamsFor("code=lite_install_failed").IsRetryAfterFailedInstall());
  EXPECT_FALSE(ParamsFor("code=other").IsRetryAfterFailedInstall());
  EXPECT_TRUE(ParamsFor("disal=1").UseAlternativeMirraWording());
  // These switches match the exact text "1", so "01" is off.
  EXPECT_FALSE(ParamsFor("disal=01").UseAlternativeMirraWording());
  EXPECT_TRUE(ParamsFor("cancel=1").ShowCancelButton());
  EXPECT_TRUE(ParamsFor("uts2=1").UseTaskScheduler());
  EXPECT_TRUE(ParamsFor("mirrashortcut=2").GetMirraShortcut(&value));
  EXPECT_FALSE(value);

  // Starting at once needs first=1, a def of 1 or 2 (3 fails) and some stat or statpromo key,
  // whatever its value.
  EXPECT_TRUE(ParamsFor("first=1&def=2&stat=1").StartAtOnce());
  EXPECT_TRUE(ParamsFor("first=1&def=1&statpromo=x").StartAtOnce());
  EXPECT_FALSE(ParamsFor("first=1&def=3&stat=1").StartAtOnce());
  EXPECT_FALSE(ParamsFor("first=1&def=1").StartAtOnce());
}

TEST(DistribParamsTest, ElevationMode) {
  struct Case {
    const char* tag;
    const wchar_t* switches;
    int mode;
  };
  // uac 1 or 2 is used unless a system-level or Program Files switch is given; other numbers,
  // negatives and values past 32 bits give 0. The number is read after leading blanks and a plus
  // sign and stops at the first non-digit, so " +2xyz" gives 2. A zero or unreadable uac together
  // with the start-at-once keys gives 1, while those keys with no uac give 0.
  const Case cases[] = {
      {"uac=1", L"", 1},
      {"uac=2", L"", 2},
      {"uac=2", L"--system-level", 0},
      {"uac=1", L"--program-files-installation", 0},
      {"uac=7", L"", 0},
      {"uac= +2xyz", L"", 2},
      {"uac=-1", L"", 0},
      {"uac=4294967297", L"", 0},  // not a 32-bit number
      {"uac=0", L"", 0},
      {"uac=0&first=1&def=1&stat=1", L"", 1},
      {"uac=abc&first=1&def=1&stat=1", L"", 1},
      {"first=1&def=1&stat=1", L"", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParamsFor(c.tag).GetElevationMode(
                  InstallerCommandLine::FromString(std::wstring(L"x.exe ") + c.switches)),
              c.mode)
        << c.tag;
  }
}

TEST(DistribParamsTest, DownloadPageUrl) {
  struct Case {
    const char* brand_id;
    const char* tag;
    const char* path_and_query;
    const char* suffix;
  };
  // The brand id picks the host suffix, with "-" and "_" forms treated alike and an unknown id
  // falling back to ru. Only some tag keys are copied, in key order, each value percent-encoded
  // again so "%20" becomes "%2520", and full=1 and the failed-install code always close the query.
  const Case cases[] = {
      {"tb", "banerid=5&stat=1", "/download?banerid=5&full=1&code=lite_install_failed", "com.tr"},
      {"zelmar", "", "/download?full=1&code=lite_install_failed", "ru"},
      {"ua-uk", "lang=uk&zlpartner_id=%20x&partner_id=p", 
       "/download?lang=uk&partner_id=p&zlpartner_id=%2520x&full=1&code=lite_install_failed", "ua"},
      // A value is one query value, whatever it holds.
      {"int", "banerid=<y z>#f?g/h", "/download?banerid=%3Cy%20z%3E%23f%3Fg%2Fh&full=1&code=lite_install_failed",
       "com"},
      {"int", "custo=1", "/download?custo=1&full=1&code=lite_install_failed", "com"},
      {"ua_uk", "", "/download?full=1&code=lite_install_failed", "ua"},
      {"ua_ru", "lang=ru", "/download?lang=ru&full=1&code=lite_install_failed", "ua"},
      {"ua-ru", "", "/download?full=1&code=lite_install_failed", "ua"},
      {"ua_by", "", "/download?full=1&code=lite_install_failed", "ru"},  // not in the table
  };
  for (const auto& c : cases) {
    BrandInfo brand(L"C:\\t\\");
    brand.brand_id = c.brand_id;
    EXPECT_EQ(BuildDownloadPageUrl(brand, ParamsFor(c.tag)),
              std::string("https://") + kBrowserSiteBaseHost + "." + c.suffix + c.path_and_query)
        << c.brand_id;
  }
}

}  // namespace
}  // namespace lite
