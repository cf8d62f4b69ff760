// The landmark flags of the field: the name the server gives each one, its
// id and its position in the left team's frame (x from the left goal toward
// the right goal, y toward the bottom side line "b"; the field is 105 x 68 m).
#pragma once

#include <cstddef>

struct flag_row {
  const char* name;  // the flag's name words after "f", e.g. "r b 30"
  int id;            // equal to the row number
  double x, y;       // metres
};

inline constexpr int flag_count = 55;
// Id given to a flag whose name is not in the table, and to "F" (a flag too
// far away to be told apart).
inline constexpr int FLAG_UNKNOWN = 53;

extern const flag_row flag_table[flag_count];

// Id of the first row whose name is exactly the `length` characters at
// `name`; FLAG_UNKNOWN when no row matches.
int flag_id(const char* name, std::size_t length);
