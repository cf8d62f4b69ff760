// The agent's own record: identity, body state, statistics, the command
// slots of this cycle and the last, the timer values and the behaviour.
#pragma once

#include <sys/time.h>

#include "runtime/team_config.h"
#include "world/geometry.h"

// Interval statistic, times in microseconds.
struct time_stat {
  double min;
  double avg;
  double max;
  double variance;
  int count;
  int started;
  int stopped;
  timeval start;
  timeval stop;
};

enum command_id {
  CMD_NONE = 0,
  CMD_MOVE = 1,
  CMD_DASH = 2,
  CMD_KICK = 3,
  CMD_TURN = 4,
  CMD_TURN_NECK = 5,
  CMD_CATCH = 6,
  CMD_CHANGE_VIEW = 7,
  CMD_SAY = 8,
};

// One command of the cycle.
struct command_slot {
  int Command_ID;
  double kick_power;
  double kick_dir;       // radians, relative to the body
  double dash_power;
  double turn_moment;    // radians
  double neck_angle;     // radians
  double move_x;
  double move_y;
  double catch_dir;      // radians, relative to the body
  int slot_view_width;   // 0 narrow, 1 normal, 2 wide
  int slot_view_quality; // 0 high, 1 low
  char say_text[12];
  int send_time;         // current_time when the slot was last sent
};

// Indices of command_counters: an order of their own, not Command_ID's.
enum counter_index {
  CNT_NONE = 0,
  CNT_TURN = 1,
  CNT_DASH = 2,
  CNT_KICK = 3,
  CNT_TURN_NECK = 4,
  CNT_CATCH = 5,
  CNT_SAY = 6,
  CNT_CHANGE_VIEW = 7,
  CNT_MOVE = 8,
  COUNTERS = 9,
};

struct command_counters {
  unsigned count[COUNTERS];
};

// Run function of a behaviour; Tick ignores its result.
using behave_fn = int (*)();

struct agent_record_t {
  char player_name[16];
  int unum;
  int player_number;
  int goalie;
  formation* formations[FORMATION_SLOTS];
  formation* current_formation;
  double stamina;
  double recovery;
  double effort;
  int view_quality;   // 0 high, 1 low
  int view_width;     // 0 narrow, 1 normal, 2 wide
  int stat_time;
  unsigned miss_time_for_stat;
  unsigned stop_time;
  unsigned all_sends;
  unsigned faults;
  command_counters Sended;
  command_counters Accepted;
  command_counters NotInTime;
  time_stat decide_with_ball;
  time_stat decide_free;
  time_stat see_processing;
  int current_time;
  int last_tick_time;
  point pos;
  double body_dir;
  double reported_speed_dir;
  double head_angle;
  double speed;
  double speed_dir;
  command_slot prev_motor_command;
  command_slot prev_neck_command;
  command_slot motor_command;
  command_slot neck_command;
  command_slot sensor_command;
  command_slot say_command;
  int view_narrowed;
  int narrowing_requested;
  int pause_after_sense;  // microseconds
  int absolute_pause;     // microseconds
  int communicate_counter;
  int pass_count;
  int ball_owner_pause;
  int side;               // 1 left, 2 right
  int opp_side;
  char team_name[32];
  char opp_team_name[32];
  behave_fn behave;
  int opp_index;
  int opp_unum;
  int now_decide;
};

extern agent_record_t agent_record;

// The agent knows its own body direction (and so its global position).
inline bool own_body_dir_known() { return !unknown_dir(agent_record.body_dir); }

// Set by -r: rejoin a running game with reconnect.
extern int reconnect_mode;

int init_player();
