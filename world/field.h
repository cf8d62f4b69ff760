// The world model: the ball, the goals, the opponent's posts and every
// remembered player, with the flags that live beside it.
#pragma once

#include "world/geometry.h"

// Sentinels shared by the world model.
inline constexpr int UNKNOWN_TIME = -2;     // never seen, forgotten or deleted
inline constexpr double UNKNOWN_DIST = 1000.0;  // only the direction was seen

struct ball_t {
  int time;         // -2 when the ball is not in memory
  int conf;         // confidence in cycles
  int view;         // inside the view cone
  point pos;
  point global_vel;
  struct polar polar;      // distance 1000 when only the direction was seen
  struct polar vel_polar;  // direction DIR_ERR when the velocity is unknown
};

// A fixed landmark: a goal centre or one of the opponent's posts.
struct goalpost {
  int time;
  int view;
  point pos;        // fixed; written only by default_goalposts
  point global_vel;
  struct polar polar;      // distance -1 when only the direction was seen
  struct polar vel_polar;
};

struct player_record {
  int time;         // -2 marks an empty slot
  int view;
  int goalie;
  int from_ufo;     // moved here from ufos
  point pos;
  point global_vel;
  struct polar polar;
  struct polar vel_polar;
  int unum;         // 1..11, -1 when unknown
  double head_dir;
  double body_dir;
  double stamina;   // -1 when unknown
};

inline constexpr int MAX_TEAMMATES = 20;
inline constexpr int MAX_OPPONENTS = 22;
inline constexpr int MAX_UFOS = 21;

struct field_t {
  int time;
  int from_see;
  int first_see;
  int view_time;
  int view_width_at_see;
  int half;
  int playmode;
  double offside_line;
  ball_t ball;
  goalpost our_goal;
  goalpost opp_goal;
  goalpost opp_left_post;
  goalpost opp_right_post;
  player_record teammates[MAX_TEAMMATES];
  player_record opponents[MAX_OPPONENTS];
  player_record ufos[MAX_UFOS];
  int who_with_ball;
  int someone_at_ball;
  int update_pending;
  short view_ours;
  short view_opps;
  short view_ufos;
};

extern field_t field;
extern field_t prev_field;

// Advanced by every applied see, body report, heard message and
// init_field, so that a cache keyed by it notices a changed world even
// while the clock stands still.
extern unsigned world_revision;

// World-model flags beside field.
extern int clock_stopped;
extern double expected_body_dir;
extern int expected_body_dir_valid;
extern double turndir;
extern int turndir_valid;
extern int collision_flag;
extern int ball_collision_flag;
extern int special_formation;

void init_field();
void save_field();
void default_goalposts();
void clear_player(player_record* record);
void remove_same_unum(player_record* records, int n);
void remove_same_unum_all();
int compact_players(player_record* first, player_record* last);
void compact_all_players();
void clear_goalie_flags(player_record* records, int n);
// Back to the zero state of start-up, for tests.
void reset_world();
