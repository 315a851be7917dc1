#ifndef LITE_CONFIG_LANGUAGE_TABLE_H_
#define LITE_CONFIG_LANGUAGE_TABLE_H_

#include <cstdint>
#include <string>

namespace lite {

inline constexpr uint32_t kEnglishLanguageId = 1033;

// The code of the user's interface language (GetUserDefaultUILanguage) from
// the interface languages the installer has; "en" for any other.
std::string GetUserLanguageCode();
// The rule, given both of the user's language settings: the display
// language decides; the regional format (dates, numbers) never does.
std::string UserLanguageCodeFrom(uint32_t display_language, uint32_t regional_format);
// The code for a Windows language id: its own table, else the table of its
// primary language (es-MX reads Spanish, zh-HK traditional Chinese); "en"
// when the language is not one of ours.
std::string LanguageCodeForId(uint32_t language_id);
// Exact, case-sensitive lookup; 1033 for anything unknown.
uint32_t LanguageIdForCode(const std::string& code);
// Whether |code| is exactly one of the installer's language codes.
bool IsKnownLanguageCode(const std::string& code);

}  // namespace lite

#endif  // LITE_CONFIG_LANGUAGE_TABLE_H_
