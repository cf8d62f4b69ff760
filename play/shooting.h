// Shooting at the opponent goal: the point of the goal mouth to aim at,
// the rating of a shot, and the behaviour "shoot".
#pragma once

#include "world/geometry.h"

struct shoot_cache_t {
  polar vector;  // the shot vector computed in cycle
  int cycle;     // -1 at start
};
extern shoot_cache_t shoot_cache;

// Shared by "shoot", "shoot out" and "clear ball".
struct shoot_state_t {
  polar vector;      // the target of the current kick behaviour
  int new_sequence;  // first run after a new choice
  char mode[32];     // "std", "crossing", "clearing", "out"; "null" once printed
};
extern shoot_state_t shoot_state;

// The mode of shoot_state, cut to its record.
void set_shoot_mode(const char* mode);
polar shoot_vector();
double estimate_shoot();
int shoot();
// Print-params of "shoot", "shoot out" and "clear ball".
void kick_print_params();

// Back to the start-up state, for tests.
void reset_shooting();
