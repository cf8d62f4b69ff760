// Character codecs for the short texts teammates say to each other: shirt
// numbers in one character, bounded values in two decimal digits or in one
// character of a 64-letter alphabet, and the two-character time stamp.
// Encoders clamp to the ends of the range; decoders return the caller's
// default for a character they do not recognise.
#pragma once

// "1".."9", "A" for 10, "B" for 11, "U" for any other number.
char unum_to_char(int n);
// 1..11 for the characters above, -1 for "U" and everything else.
int char_to_unum(char c);

// Two zero-padded digits of the level of v in [lo, hi] (0..99) and a
// terminating zero; out has room for three characters.
char* encode_dec2(double v, double lo, double hi, char* out);
// The value of the first two characters of text (one before a terminating
// zero) read as a level; default_value when one of them is no digit.
double decode_dec2(const char* text, double lo, double hi, double default_value);

// One alphabet character for the level of v in [lo, hi] (0..63).
char encode_char64(double v, double lo, double hi);
double decode_char64(char c, double lo, double hi, double default_value);

// The time stamp of cycle t (two cycles per step, counting down from
// 8191) and a terminating zero; out has room for three characters.
char* encode_time(int t, char* out);
// The cycle of a stamp; 10000 when it is not one.
int decode_time(const char* text);
