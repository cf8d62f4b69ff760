// The referee's play modes: their codes and the names the server uses.
#pragma once

// Play-mode codes as the whole agent uses them.
enum playmode_kind : int {
  PM_BEFORE_KICK_OFF = 0,
  PM_PLAY_ON = 1,
  PM_TIME_OVER = 2,
  PM_KICK_OFF_L = 3,
  PM_KICK_OFF_R = 4,
  PM_KICK_IN_L = 5,
  PM_KICK_IN_R = 6,
  PM_FREE_KICK_FAULT_L = 7,
  PM_FREE_KICK_FAULT_R = 8,
  PM_BACK_PASS_L = 9,
  PM_BACK_PASS_R = 10,
  PM_FREE_KICK_L = 11,
  PM_FREE_KICK_R = 12,
  PM_CORNER_KICK_L = 13,
  PM_CORNER_KICK_R = 14,
  PM_GOAL_KICK_L = 15,
  PM_GOAL_KICK_R = 16,
  PM_GOAL_L = 17,
  PM_GOAL_R = 18,
  PM_OFFSIDE_L = 19,
  PM_OFFSIDE_R = 20,
  PM_ERROR = 21,
};

struct playmode_row {
  const char* name;  // nullptr in the end row
  int code;
};

// 22 rows of the play modes' own names, then the current server's other
// names for them, and an end row without a name. Both lookups go by row
// order and take the first row that fits, so a code's name is its own.
inline constexpr int playmode_rows = 36;
extern const playmode_row playmode_table[playmode_rows + 1];

// Code of the first row whose name is `text`, or is `text` up to "_" and a
// number (so a referee text "goal_l_1" is a goal for the left team);
// PM_ERROR when none is.
int playmode_code(const char* text);
// Name of the first row with `code`; nullptr for a code not in the table.
const char* playmode_name(int code);
