#include "link/playmode.h"

#include <cstring>

const playmode_row playmode_table[playmode_rows + 1] = {
    {"before_kick_off", PM_BEFORE_KICK_OFF},
    {"play_on", PM_PLAY_ON},
    {"time_over", PM_TIME_OVER},
    {"kick_off_l", PM_KICK_OFF_L},
    {"kick_off_r", PM_KICK_OFF_R},
    {"kick_in_l", PM_KICK_IN_L},
    {"kick_in_r", PM_KICK_IN_R},
    {"free_kick_l", PM_FREE_KICK_L},
    {"free_kick_r", PM_FREE_KICK_R},
    {"back_pass_l", PM_BACK_PASS_L},
    {"back_pass_r", PM_BACK_PASS_R},
    {"free_kick_fault_l", PM_FREE_KICK_FAULT_L},
    {"free_kick_fault_r", PM_FREE_KICK_FAULT_R},
    {"corner_kick_l", PM_CORNER_KICK_L},
    {"corner_kick_r", PM_CORNER_KICK_R},
    {"goal_l", PM_GOAL_L},
    {"goal_r", PM_GOAL_R},
    {"goal_kick_l", PM_GOAL_KICK_L},
    {"goal_kick_r", PM_GOAL_KICK_R},
    {"offside_l", PM_OFFSIDE_L},
    {"offside_r", PM_OFFSIDE_R},
    {"Error", PM_ERROR},
    // The current server's names for a fault of one side, after which the
    // other side restarts: taken as that side's free-kick fault.
    {"foul_charge_l", PM_FREE_KICK_FAULT_L},
    {"foul_charge_r", PM_FREE_KICK_FAULT_R},
    {"foul_push_l", PM_FREE_KICK_FAULT_L},
    {"foul_push_r", PM_FREE_KICK_FAULT_R},
    {"foul_multiple_attack_l", PM_FREE_KICK_FAULT_L},
    {"foul_multiple_attack_r", PM_FREE_KICK_FAULT_R},
    {"foul_ballout_l", PM_FREE_KICK_FAULT_L},
    {"foul_ballout_r", PM_FREE_KICK_FAULT_R},
    {"catch_fault_l", PM_FREE_KICK_FAULT_L},
    {"catch_fault_r", PM_FREE_KICK_FAULT_R},
    {"illegal_defense_l", PM_FREE_KICK_FAULT_L},
    {"illegal_defense_r", PM_FREE_KICK_FAULT_R},
    // A free kick from which no goal may be scored directly is taken as
    // any free kick.
    {"indirect_free_kick_l", PM_FREE_KICK_L},
    {"indirect_free_kick_r", PM_FREE_KICK_R},
    {nullptr, 0},
};

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The text is the row's name, or the name followed by "_" and a number
// (the score after a goal); a name inside a longer text of another
// meaning does not count.
bool text_names_row(const char* text, const char* name) {
  const std::size_t n = std::strlen(name);
  if (std::strncmp(text, name, n) != 0) return false;
  const char* rest = text + n;
  if (*rest == '\0') return true;
  if (*rest != '_' || !is_digit(rest[1])) return false;
  ++rest;
  while (is_digit(*rest)) ++rest;
  return *rest == '\0';
}

}  // namespace

int playmode_code(const char* text) {
  if (text == nullptr) return PM_ERROR;
  for (const playmode_row* row = playmode_table; row->name != nullptr; ++row) {
    if (text_names_row(text, row->name)) return row->code;
  }
  return PM_ERROR;
}

const char* playmode_name(int code) {
  for (const playmode_row* row = playmode_table; row->name != nullptr; ++row) {
    if (row->code == code) return row->name;
  }
  return nullptr;
}
