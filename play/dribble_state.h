// The dribbling picture of a cycle: where the ball carrier heads (global
// task), where it takes the ball next (local task) and the danger from the
// opponents in ten sectors of 36 degrees around it.
#pragma once

#include "world/field.h"
#include "world/geometry.h"

struct dribble_task_t {
  int cycle;            // current_time when dribble_target built the record
  unsigned revision;    // world revision then
  polar local_task;     // next target of the ball carrier
  polar global_task;    // far goal of the dribble
  player_record* fopp;  // most dangerous opponent of the chosen sector
  int delay_pass;       // the pass behaviour borrows the dribble
};

struct dribble_sector_t {
  double dir;           // centre direction, relative to the body
  int count;            // opponents counted (own and the neighbours')
  double max;           // highest danger of an opponent in the sector
  player_record* fopp;  // that opponent
  double avg;           // running average danger of the counted opponents
  double estimate;      // weighted danger; lower is better
  double weight;        // how strongly danger counts here
};

inline constexpr int DRIBBLE_SECTORS = 10;

extern dribble_task_t dribble_task;
extern dribble_sector_t dribble_sector[DRIBBLE_SECTORS];

void set_dribble_delay_flag();
void set_dribble_global_task(polar p);
void set_dribble_local_task(polar p);
// n reduced into 0..9; 0 when |n| > 100.
int wrap10(int n);
double sector_to_dir(int i);
int dir_to_sector(double a);
// How good dribbling is now, 0..1; rebuilds the picture (not inside the
// opponent's keeper area, where it answers 0 at once).
double estimate_dribble();
// Builds the picture of the current cycle.
void dribble_target();
// 1 while the picture was built in this cycle and no see, body report or
// heard message has changed the world since (a see re-compacts opponents,
// and fopp with it, even while the clock stands still).
int dribble_picture_current();
// The task's fopp, or nullptr once its record has been emptied.
player_record* dribble_fopp();

// Back to the start-up state, for tests.
void reset_dribble_state();
