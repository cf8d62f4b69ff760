// The defensive behaviours that do not go for the ball: "cover gate" on
// the line from the ball to the own goal, "cover zone" marking the most
// dangerous free opponent of the zone.
#pragma once

#include "world/field.h"
#include "world/geometry.h"

// What the last run of the defence behaviours did, for the log.
struct cover_print_t {
  point x_point;
  int valid;
  polar at;
  char text[64];
  int zone;  // approach zone 1..3 of the last "attack player" run, 0 none
};
extern cover_print_t cover_print;
// current_time when "cover zone" last made the neck follow its opponent.
extern int ltt;

int cover_gate();
int cover_zone();
player_record* find_cover_target();
player_record* get_player_for_cover(polar base, int allow_behind, int allow_ahead);
void cover_zone_print_params();

// Fills cover_print with the point the behaviour goes to, or with a fixed
// label.
void cover_print_point(point x);
void cover_print_label(const char* label);

// Back to the start-up state, for tests.
void reset_cover();
