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
    {nullptr, 0},
};

int playmode_code(const char* text) {
  for (const playmode_row* row = playmode_table; row->name != nullptr; ++row) {
    if (std::strstr(text, row->name) != nullptr) return row->code;
  }
  return PM_ERROR;
}

const char* playmode_name(int code) {
  for (const playmode_row* row = playmode_table; row->name != nullptr; ++row) {
    if (row->code == code) return row->name;
  }
  return nullptr;
}
