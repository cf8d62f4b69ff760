// The race to the ball: who reaches it first, where, and the ball-control
// situation the play-on decisions branch on.
#pragma once

#include "world/field.h"
#include "world/geometry.h"

// Ball-control situations (who_with_ball).
enum wwb_state : int {
  WWB_NOT_IN_MEMORY = 0,
  WWB_I_CONTROL = 1,
  WWB_I_NEAR = 2,
  WWB_I_MIDDLE = 3,
  WWB_I_FAR = 4,
  WWB_I_AND_TEAMMATE = 5,
  WWB_I_AND_OPPONENT = 6,
  WWB_TEAMMATE = 8,
  WWB_OPPONENT = 9,
  WWB_OPP_VS_ONE = 10,
  WWB_OPP_VS_MANY = 11,
  WWB_UNKNOWN = 12,
};

// Results of the last race: the two fastest teammates and the fastest
// opponent (records of field), their cycles to the ball (100: no such
// player) and where they meet it.
extern player_record* TM1;
extern player_record* TM2;
extern player_record* OPP;
extern int tm1_itime;
extern int tm2_itime;
extern int opp_itime;
extern int my_itime;
extern point tm1_intercept_pos;
extern point tm2_intercept_pos;
extern point opp_intercept_pos;
extern point my_intercept_pos;

// The last race: the cycle, see time and world revision it was computed
// for (-2, -2 at start), its result (12 at start) and what it told of the
// ball's crossing out of the pitch (cross_outfield).
struct race_cache {
  int cycle;
  int view_time;
  unsigned revision;
  int result;
  int cross_outfield;
};
extern race_cache who_control_cache;

// Fills the race results and returns the ball-control code (wwb_state);
// computed once per cycle, see and world revision, else from its cache.
int Who_control_ball();
// Cycles the remembered player needs to reach the ball (100 when never)
// and the global meeting point in *meet. A null player or point gives 100
// and writes nothing.
int intercept_time(player_record* player, point* meet, int teammate);

// Cycles dist / player_max_speed + extra, truncated: a count toward a
// ball lying still; 100 (never) when the speed limit lets nobody move.
int cycles_at_speed(double dist, double extra);
// The agent's own cycles to a ball dist metres away whose motion is
// unknown, as the race counts them.
int still_ball_time(double dist);

// Back to the start-up state, for tests.
void reset_race();
