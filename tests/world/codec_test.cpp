/*
 * Checks the text codecs that pack player numbers, values and times into one or two characters.
 * Values are clipped to a range, scaled to 100 or 64 levels and cut down to a whole level, so
 * decoding gives the lower end of a step. The tests pair worked examples with sweeps over a whole
 * range, and check that unreadable text gives the caller's default or a fixed error value.
 */
#include "world/codec.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace {

// The position of a character is its level: digits 0 to 9, capitals 10 to 35, small letters 36 to
// 61, '+' 62 and '-' 63. The tests keep their own copy, so a reordered table in the codec is
// noticed.
constexpr char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+-";

TEST(Codec, UniformNumbers) {
  const char expected[] = "123456789AB";
  for (int n = 1; n <= 11; ++n) {
    EXPECT_EQ(unum_to_char(n), expected[n - 1]) << n;
    EXPECT_EQ(char_to_unum(unum_to_char(n)), n) << n;
  }
  // Numbers outside 1 to 11 share the letter 'U', which reads back as -1, so an invalid number
  // does not survive a round trip.
  for (int n : {0, 12, -1, 100, INT_MIN, INT_MAX}) EXPECT_EQ(unum_to_char(n), 'U') << n;
  for (char c : {'U', '0', 'C', 'a', 'b', ' ', '\0', '-', static_cast<char>(0xC1)})
    EXPECT_EQ(char_to_unum(c), -1) << static_cast<int>(c);
}

TEST(Codec, Dec2WorkedValues) {
  char out[3];
  // Zero lies at 52.5 / 105 * 99 = 49.5, cut to 49; this is why "49" decodes to about -0.53 and
  // not to 0. Values beyond the range take the nearest end, and NaN takes the lower one.
  EXPECT_STREQ(encode_dec2(0, -52.5, 52.5, out), "49");
  EXPECT_STREQ(encode_dec2(60, -52.5, 52.5, out), "99");
  EXPECT_STREQ(encode_dec2(52.5, -52.5, 52.5, out), "99");
  EXPECT_STREQ(encode_dec2(-52.5, -52.5, 52.5, out), "00");
  EXPECT_STREQ(encode_dec2(-60, -52.5, 52.5, out), "00");
  EXPECT_STREQ(encode_dec2(std::nan(""), -52.5, 52.5, out), "00");
  EXPECT_STREQ(encode_dec2(1e300, -52.5, 52.5, out), "99");
  // The function returns the caller's buffer, which needs room for two characters and the
  // terminator.
  EXPECT_EQ(out, encode_dec2(3, 0, 99, out));
  EXPECT_STREQ(out, "03");

  EXPECT_NEAR(decode_dec2("49", -52.5, 52.5, 7), -0.53, 0.005);
  EXPECT_EQ(decode_dec2("A9", -52.5, 52.5, 7), 7);
  EXPECT_EQ(decode_dec2("4x", -52.5, 52.5, 7), 7);
  EXPECT_EQ(decode_dec2("-1", -52.5, 52.5, 7), 7);
  EXPECT_EQ(decode_dec2(" ", -52.5, 52.5, 7), 7);
  EXPECT_NEAR(decode_dec2("99", -52.5, 52.5, 7), 52.5, 1e-12);
  // Only the first two characters count.
  EXPECT_NEAR(decode_dec2("495", 0, 99, 7), 49, 1e-12);
  // A single digit is accepted as a whole number, not as the tens of an incomplete pair.
  EXPECT_NEAR(decode_dec2("4", 0, 99, 7), 4, 1e-12);
}

// Texts whose characters are not all digits; strtoul alone would skip a
// leading blank and take a sign.
struct not_digits_case {
  const char* name;
  const char* text;
};

void PrintTo(const not_digits_case& c, std::ostream* os) { *os << c.name; }

const not_digits_case not_digits_cases[] = {
    {"minus_sign", "-5"},  {"minus_zero", "-0"},    {"plus_sign", "+5"},
    {"leading_blank", " 5"}, {"leading_tab", "\t5"}, {"blank_after_digit", "5 "},
};

class Dec2NotDigits : public ::testing::TestWithParam<not_digits_case> {};

TEST_P(Dec2NotDigits, GivesTheDefault) {
  EXPECT_EQ(decode_dec2(GetParam().text, -52.5, 52.5, 7), 7);
}

INSTANTIATE_TEST_SUITE_P(Codec, Dec2NotDigits, ::testing::ValuesIn(not_digits_cases),
                         [](const ::testing::TestParamInfo<not_digits_case>& info) {
                           return std::string(info.param.name);
                         });

TEST(Codec, Dec2WholeRange) {
  const double lo = -52.5, hi = 52.5;
  char out[3];
  for (int level = 0; level <= 99; ++level) {
    char text[3];
    std::snprintf(text, sizeof text, "%02d", level);
    // The default 1000 lies far outside the range, so a text wrongly refused cannot pass for a
    // decoded value.
    const double v = decode_dec2(text, lo, hi, 1000);
    ASSERT_NEAR(v, lo + level * (hi - lo) / 99, 1e-12) << text;
  }
  // A decoded value is at most one step below the encoded one.
  const double step = (hi - lo) / 99;
  for (int i = 0; i <= 1000; ++i) {
    const double v = lo + (hi - lo) * i / 1000;
    // One step is 105 / 99, about 1.06. The 1e-9 allows for rounding where a value falls right on
    // a level.
    const double back = decode_dec2(encode_dec2(v, lo, hi, out), lo, hi, 1000);
    ASSERT_LE(back, v + 1e-9) << v;
    ASSERT_GT(back, v - step - 1e-9) << v;
  }
}

TEST(Codec, Char64WorkedValues) {
  // Zero gives 52.5 / 105 * 63 = 31.5, cut to level 31, the letter 'V'.
  EXPECT_EQ(encode_char64(0, -52.5, 52.5), 'V');
  EXPECT_EQ(encode_char64(52.5, -52.5, 52.5), '-');
  EXPECT_EQ(encode_char64(-52.5, -52.5, 52.5), '0');
  EXPECT_EQ(encode_char64(80, -52.5, 52.5), '-');
  EXPECT_EQ(encode_char64(-80, -52.5, 52.5), '0');
  EXPECT_EQ(encode_char64(std::nan(""), -52.5, 52.5), '0');
  EXPECT_EQ(encode_char64(-std::numeric_limits<double>::infinity(), -52.5, 52.5), '0');
  // Several of these sit right beside a valid group in ASCII: '/' before '0', '@' before 'A', '['
  // after 'Z', '`' before 'a', '{' after 'z'.
  for (char c : {' ', '*', '/', '\0', '@', '[', '`', '{', static_cast<char>(0xE9)})
    EXPECT_EQ(decode_char64(c, -52.5, 52.5, 99), 99) << static_cast<int>(c);
}

TEST(Codec, Char64WholeAlphabet) {
  for (int level = 0; level < 64; ++level) {
    const char c = alphabet[level];
    // With the range 0 to 63 the decoded value is the level itself.
    EXPECT_EQ(decode_char64(c, 0, 63, -2), level) << c;
    EXPECT_EQ(encode_char64(level, 0, 63), c) << level;
    EXPECT_NEAR(decode_char64(c, -52.5, 52.5, 99), -52.5 + level * 105.0 / 63, 1e-12) << c;
  }
  const double lo = 0, hi = 3000, step = (hi - lo) / 63;
  for (int i = 0; i <= 1000; ++i) {
    const double v = lo + (hi - lo) * i / 1000;
    const double back = decode_char64(encode_char64(v, lo, hi), lo, hi, -1);
    ASSERT_LE(back, v + 1e-9) << v;
    ASSERT_GT(back, v - step - 1e-9) << v;
  }
}

TEST(Codec, TimeStampWorkedValues) {
  char out[3];
  EXPECT_STREQ(encode_time(0, out), "--");
  // The stamp holds (8191 - t) / 2 in base 64, low digit first: 8091 / 2 is cut to 4045 = 13 + 64
  // * 63, hence 'D' and '-'. Time 101 gives 4045 too, and decoding yields the odd time of the
  // pair.
  EXPECT_STREQ(encode_time(100, out), "D-");
  EXPECT_STREQ(encode_time(101, out), "D-");
  EXPECT_EQ(decode_time("D-"), 101);
  EXPECT_STREQ(encode_time(8191, out), "00");
  EXPECT_STREQ(encode_time(20000, out), "00");
  EXPECT_EQ(decode_time("00"), 8191);
  // Times before the start share the stamp of time 0.
  EXPECT_STREQ(encode_time(-1, out), "--");
  EXPECT_STREQ(encode_time(INT_MIN, out), "--");
  EXPECT_EQ(decode_time("--"), 1);

  // Unreadable stamps give 10000, which lies above the largest valid time, 8191.
  for (const char* bad : {" -", "- ", "", "-", "*0", "0\n"}) EXPECT_EQ(decode_time(bad), 10000) << bad;
}

TEST(Codec, TimeStampWholeRange) {
  char out[3];
  for (int t = 0; t <= 8300; ++t) {
    encode_time(t, out);
    ASSERT_EQ(out[2], '\0');
    // Odd times come back exactly and even ones a cycle later; from 8191 on the stamp stays the
    // same.
    const int expected = t >= 8191 ? 8191 : (t % 2 == 1 ? t : t + 1);
    ASSERT_EQ(decode_time(out), expected) << t;
  }
  // Every pair of alphabet characters decodes to a time in [0, 8191].
  for (char a : std::string(alphabet)) {
    for (char b : std::string(alphabet)) {
      const char text[3] = {a, b, '\0'};
      const int t = decode_time(text);
      ASSERT_GE(t, 0) << text;
      ASSERT_LE(t, 8191) << text;
      ASSERT_EQ(8191 - t, 2 * (decode_char64(a, 0, 63, 0) + 64 * decode_char64(b, 0, 63, 0)))
          << text;
    }
  }
}

}  // namespace
