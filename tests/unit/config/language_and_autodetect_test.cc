#include <gtest/gtest.h>

#include "base/string_conversion.h"
#include "config/autodetect_brand_name.h"
#include "config/brand_info.h"
#include "config/language_table.h"

namespace lite {
namespace {

TEST(LanguageTableTest, MapsCodesExactly) {
  struct Case {
    const char* code;
    uint32_t id;
  };
  const Case cases[] = {
      {"ru", 1049}, {"uk", 1058}, {"tr", 1055}, {"en", 1033},   {"uz", 1091},
      {"pt-BR", 1046}, {"zh-TW", 1028}, {"RU", 1033}, {"pt", 1033}, {"", 1033},
      {"zh-cn", 1033}, {"rus", 1033}, {"kk\0", 1087},
  };
  for (const auto& c : cases) EXPECT_EQ(LanguageIdForCode(c.code), c.id) << c.code;
}

// The sixteen interface languages, both ways; a regional display language
// (what GetUserLanguageCode looks up) reads its primary language, and one
// that is not among ours gives English.
TEST(LanguageTableTest, EveryInterfaceLanguageBothWays) {
  struct Case {
    const char* code;
    uint32_t id;
  };
  const Case languages[] = {
      {"en", 1033},    {"ru", 1049},    {"uk", 1058},    {"tr", 1055}, {"de", 1031}, {"es", 3082},
      {"fr", 1036},    {"it", 1040},    {"ja", 1041},    {"pt-PT", 2070}, {"pt-BR", 1046},
      {"zh-CN", 2052}, {"zh-TW", 1028}, {"kk", 1087},    {"uz", 1091}, {"cs", 1029},
  };
  for (const auto& c : languages) {
    EXPECT_EQ(LanguageIdForCode(c.code), c.id) << c.code;
    EXPECT_EQ(LanguageCodeForId(c.id), c.code) << c.id;
  }
  const Case others[] = {
      {"en", 2057},     // English (United Kingdom)
      {"es", 1034},     // Spanish, traditional sort
      {"es", 2058},     // Spanish (Mexico)
      {"de", 3079},     // German (Austria)
      {"fr", 3084},     // French (Canada)
      {"zh-TW", 3076},  // Chinese (Hong Kong): traditional characters
      {"zh-TW", 5124},  // Chinese (Macao)
      {"zh-CN", 4100},  // Chinese (Singapore): simplified
      {"pt-PT", 0x0416 | (3 << 10)},  // another Portuguese region
      {"uz", 2115},     // Uzbek (Cyrillic)
      {"en", 1053},     // Swedish
      {"en", 0},
  };
  for (const auto& c : others) EXPECT_EQ(LanguageCodeForId(c.id), c.code) << c.id;
}

// A Russian display with English number formats reads Russian, and the
// other way round English: the two settings differ on many machines (Wine
// cannot set them apart, hence the rule on its own).
TEST(LanguageTableTest, DisplayLanguageNotRegionalFormat) {
  EXPECT_EQ(UserLanguageCodeFrom(1049, 1033), "ru");
  EXPECT_EQ(UserLanguageCodeFrom(1033, 1049), "en");
  EXPECT_EQ(UserLanguageCodeFrom(1055, 2058), "tr");
}

// The tag's "lang" goes into addresses and the slide folder: only one of
// the codes is taken, anything else reads English; empty leaves the
// user's language to the defaults.
TEST(LanguageTableTest, TagLanguageIsOneOfTheCodes) {
  struct Case {
    const char* tag;
    const char* language;
    uint32_t id;
  };
  const Case cases[] = {
      {"ru", "ru", 1049},         {"pt-BR", "pt-BR", 1046}, {"xx", "en", 1033},
      {"ru/../../x", "en", 1033}, {"ru&a=b", "en", 1033},   {"RU", "en", 1033},
      {"zh-cn", "en", 1033},
  };
  for (const auto& c : cases) {
    BrandInfo brand(L"C:\\t\\");
    brand.SetInterfaceLanguage(c.tag);
    EXPECT_EQ(brand.interface_language, c.language) << c.tag;
    EXPECT_EQ(brand.language_id, c.id) << c.tag;
    // No licence address yet: the link is the query alone.
    EXPECT_EQ(brand.GetLicenseLinkUrl(), L"?lang=" + UTF8ToWide(c.language)) << c.tag;
  }
  BrandInfo brand(L"C:\\t\\");
  brand.SetInterfaceLanguage("");
  EXPECT_EQ(brand.interface_language, "");
}

TEST(AutodetectBrandNameTest, FirstMatchingRowWins) {
  struct Case {
    const char* region;
    const char* locale;
    const char* brand;
  };
  const Case cases[] = {
      {"RU", "uk", "ua_uk"}, {"RU", "en", "zelmar"}, {"UA", "ru", "ua_ru"}, {"UA", "de", "ua_uk"},
      {"TR", "ru", "tb"},    {"DE", "ru", "zelmar"}, {"", "uk", "ua_uk"},    {"KZ", "tr", "tb"},
      {"DE", "en", "zelmar"}, {"", "", "zelmar"},    {"ua", "ru", "zelmar"},  // case-sensitive
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BrandForRegionAndLocale(c.region, c.locale), c.brand) << c.region << "/" << c.locale;
  }
}

}  // namespace
}  // namespace lite
