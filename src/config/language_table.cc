#include "config/language_table.h"

#include <windows.h>

namespace lite {
namespace {

struct Language {
  const char* code;
  uint32_t id;
};

constexpr Language kLanguages[] = {
    {"en", 1033},    {"ru", 1049},    {"uk", 1058},    {"tr", 1055},    {"de", 1031},
    {"es", 3082},    {"fr", 1036},    {"it", 1040},    {"ja", 1041},    {"pt-PT", 2070},
    {"pt-BR", 1046}, {"zh-CN", 2052}, {"zh-TW", 1028}, {"kk", 1087},    {"uz", 1091},
    {"cs", 1029},
};

}  // namespace

std::string LanguageCodeForId(uint32_t language_id) {
  for (const Language& language : kLanguages) {
    if (language.id == language_id) return language.code;
  }
  // A regional variant reads its primary language's table. Chinese goes by
  // script: Hong Kong and Macao write traditional characters.
  const uint32_t primary = PRIMARYLANGID(language_id);
  const uint32_t sub = SUBLANGID(language_id);
  if (primary == LANG_CHINESE) {
    return sub == SUBLANG_CHINESE_HONGKONG || sub == SUBLANG_CHINESE_MACAU ? "zh-TW" : "zh-CN";
  }
  if (primary == LANG_PORTUGUESE) return "pt-PT";
  for (const Language& language : kLanguages) {
    if (PRIMARYLANGID(language.id) == primary) return language.code;
  }
  return "en";
}

std::string UserLanguageCodeFrom(uint32_t display_language, uint32_t /*regional_format*/) {
  return LanguageCodeForId(display_language);
}

std::string GetUserLanguageCode() {
  return UserLanguageCodeFrom(::GetUserDefaultUILanguage(), LANGIDFROMLCID(::GetUserDefaultLCID()));
}

uint32_t LanguageIdForCode(const std::string& code) {
  // Two-letter codes only match two-letter entries, five-character codes
  // only the regional ones; nothing else matches at all.
  if (code.size() != 2 && code.size() != 5) return kEnglishLanguageId;
  for (const Language& language : kLanguages) {
    if (code == language.code) return language.id;
  }
  return kEnglishLanguageId;
}

bool IsKnownLanguageCode(const std::string& code) {
  for (const Language& language : kLanguages) {
    if (code == language.code) return true;
  }
  return false;
}

}  // namespace lite
