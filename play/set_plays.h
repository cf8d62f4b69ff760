// Looking around and the restarts of play: "observing", "see ball",
// "play stopping", "observing_2", the taker and helper of a restart, and
// the walk to the kick-off point.
#pragma once

struct kickin_state_t {
  int Comed;     // the taker has reached its take point
  int Observed;  // the look-around is done
  int phase;     // step of the look-around
  int lasttime;  // view time of the last look step
  int lastrun;   // current_time of the last run
  int lastmode;  // play mode of the last run
};
extern kickin_state_t kickin_state;

struct observing_saved_t {
  int Time;    // current_time of the last run; -1 at start
  int VTime;   // view time when the current side look began
  int Second;  // the look goes to the second side
};
extern observing_saved_t observing_saved;

// The agent has reached its position for the restart.
extern int init_pos_reached;

int observing();
int see_ball();
int play_stopping();
int observing_2();
int kickin();
int kickin_helper();
int init_position();
// The neck follows the point 10 m off the ball's direction, to the left
// (side >= 0) or to the right.
void look_aside_ball(int side);

// Back to the start-up state, for tests.
void reset_set_plays();
