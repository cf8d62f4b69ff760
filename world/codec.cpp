#include "world/codec.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+-";
static_assert(sizeof alphabet == 65);

// Level 0..top of v in [lo, hi], truncated toward zero. Clamped before the
// conversion so that a value far out of range (or no number) stays defined.
int level_of(double v, double lo, double hi, int top) {
  const double x = (v - lo) / (hi - lo) * top;
  if (!(x > 0)) return 0;
  if (x >= top) return top;
  return static_cast<int>(x);
}

// Level of an alphabet character, -1 for any other character.
int char64_level(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 36;
  if (c == '+') return 62;
  if (c == '-') return 63;
  return -1;
}

constexpr int latest_stamped = 8191;

}  // namespace

char unum_to_char(int n) {
  if (n >= 1 && n <= 9) return static_cast<char>('0' + n);
  if (n == 10) return 'A';
  if (n == 11) return 'B';
  return 'U';
}

int char_to_unum(char c) {
  if (c >= '1' && c <= '9') return c - '0';
  if (c == 'A') return 10;
  if (c == 'B') return 11;
  return -1;
}

char* encode_dec2(double v, double lo, double hi, char* out) {
  std::snprintf(out, 3, "%.2u", static_cast<unsigned>(level_of(v, lo, hi, 99)));
  return out;
}

double decode_dec2(const char* text, double lo, double hi, double default_value) {
  char digits[3] = {};
  for (int i = 0; i < 2 && text[i] != '\0'; ++i) {
    // strtoul would skip a leading blank and take a sign ("-5" wraps round
    // to a huge number): two digits are two digits.
    if (text[i] < '0' || text[i] > '9') return default_value;
    digits[i] = text[i];
  }
  char* end = nullptr;
  const int saved_errno = errno;
  const unsigned long n = std::strtoul(digits, &end, 10);
  errno = saved_errno;
  if (n == ULONG_MAX || *end != '\0') return default_value;
  return lo + static_cast<double>(n) * (hi - lo) / 99;
}

char encode_char64(double v, double lo, double hi) { return alphabet[level_of(v, lo, hi, 63)]; }

double decode_char64(char c, double lo, double hi, double default_value) {
  const int level = char64_level(c);
  if (level < 0) return default_value;
  return lo + level * (hi - lo) / 63;
}

char* encode_time(int t, char* out) {
  // Times before 0 share the stamp of 0, so both characters stay inside
  // the alphabet; times from 8191 on all give level 0 twice.
  const int clamped = t < 0 ? 0 : (t > latest_stamped ? latest_stamped : t);
  const int h = (latest_stamped - clamped) / 2;
  out[0] = alphabet[h % 64];
  out[1] = alphabet[h / 64];
  out[2] = '\0';
  return out;
}

int decode_time(const char* text) {
  const double first = decode_char64(text[0], 0, 63, -2);
  const double second = text[0] == '\0' ? -2 : decode_char64(text[1], 0, 63, -2);
  if (first < 0 || second < 0) return 10000;
  const int steps = 2 * (static_cast<int>(first) + 64 * static_cast<int>(second));
  const int t = latest_stamped - (steps < latest_stamped ? steps : latest_stamped);
  return t > 0 ? t : 0;
}
