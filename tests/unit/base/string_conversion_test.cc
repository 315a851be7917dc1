/*
 * Checks the UTF-8 and wide-string conversions against fixed pairs in both directions, how
 * malformed input turns into U+FFFD, UTF-8 validation, the byte-wise narrowing and widening
 * helpers, and decimal formatting of integers of each width and sign. Each test stands alone and
 * shares no state.
 */
#include "base/string_conversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace lite {
namespace {

struct RoundTripCase {
  const char* utf8;
  const wchar_t* wide;
};

TEST(StringConversionTest, ConvertsBothWays) {
  const RoundTripCase cases[] = {
      {"", L""},
      {"ascii", L"ascii"},
      {"T\xC3\xBCrk\xC3\xA7\x65", L"T\u00fcrk\u00e7e"},
      {"\xD0\xBF\xD1\x80\xD0\xB8", L"\u043f\u0440\u0438"},
      {"\xE2\x80\xAF", L"\u202f"},
      {"\xF0\x9F\x98\x80", L"\U0001F600"},  // needs a surrogate pair
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WideToUTF8(c.wide), c.utf8);
    EXPECT_EQ(UTF8ToWide(c.utf8), c.wide);
  }
}

TEST(StringConversionTest, MalformedInputBecomesReplacementCharacters) {
  // Each bad byte becomes its own U+FFFD and decoding goes on with the next byte, so the overlong
  // pair and the truncated sequence give one replacement per byte while the bytes around them
  // survive.
  EXPECT_EQ(UTF8ToWide("a\xFF" "b"), L"a\ufffd" L"b");
  EXPECT_EQ(UTF8ToWide("\xC0\xAF"), L"\ufffd\ufffd");           // overlong '/'
  EXPECT_EQ(UTF8ToWide("\xED\xA0\x80"), L"\ufffd\ufffd\ufffd");  // surrogate
  EXPECT_EQ(UTF8ToWide("\xE2\x82"), L"\ufffd\ufffd");           // truncated
  const wchar_t lone_surrogate[] = {L'x', static_cast<wchar_t>(0xD800), 0};
  // A wide unit that cannot be encoded comes out as the three UTF-8 bytes of U+FFFD, the same
  // bytes the validity test below accepts.
  EXPECT_EQ(WideToUTF8(lone_surrogate), "x\xEF\xBF\xBD");
}

TEST(StringConversionTest, ValidatesUTF8) {
  EXPECT_TRUE(IsValidUTF8(""));
  EXPECT_TRUE(IsValidUTF8("plain"));
  EXPECT_TRUE(IsValidUTF8("\xEF\xBF\xBD"));  // a real U+FFFD
  EXPECT_TRUE(IsValidUTF8("\xF4\x8F\xBF\xBF"));
  EXPECT_FALSE(IsValidUTF8("\xF4\x90\x80\x80"));  // above U+10FFFF
  EXPECT_FALSE(IsValidUTF8("\x80"));
  EXPECT_FALSE(IsValidUTF8("ok\xC3"));
}

TEST(StringConversionTest, ByteWiseConversionsKeepLowBytes) {
  // Only the low byte of each wide unit is kept, so U+0142 narrows to 0x42; widening maps each
  // byte to the code point of the same value, and lowering touches ASCII letters only.
  EXPECT_EQ(NarrowLowByte(L"A\u0142z"), std::string("A\x42z"));
  EXPECT_EQ(WidenBytes("a\xE9"), std::wstring(L"a\u00e9"));
  EXPECT_EQ(ToLowerASCII("SiLeNt-\xC4"), "silent-\xC4");
}

// Every width and sign the program formats: event sizes are 64-bit,
// window handles and counters unsigned, exit codes negative at times.
TEST(StringConversionTest, NumbersToWideDigits) {
  EXPECT_EQ(NumberToWide(0), L"0");
  EXPECT_EQ(NumberToWide(-7), L"-7");
  EXPECT_EQ(NumberToWide(std::numeric_limits<int>::min()), L"-2147483648");
  EXPECT_EQ(NumberToWide(std::numeric_limits<uint32_t>::max()), L"4294967295");
  EXPECT_EQ(NumberToWide(std::numeric_limits<int64_t>::min()), L"-9223372036854775808");
  EXPECT_EQ(NumberToWide(std::numeric_limits<uint64_t>::max()), L"18446744073709551615");
  EXPECT_EQ(NumberToWide(static_cast<long>(1366)) + L"x" + NumberToWide(768), L"1366x768");
}

}  // namespace
}  // namespace lite
