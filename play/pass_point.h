// The rating of one pass: the ball kicked to the point P, taken there by
// the teammate standing at R (both relative to the agent).
#pragma once

#include <array>

#include "world/field.h"
#include "world/geometry.h"

// 0..1 (0 rejects the point); the wanted end speed goes to *endvel once
// the point has passed the place filters (a rejected point leaves it).
double estimate_pass_pos(polar P, polar R, int age, double* endvel);

// What the rating found about one pass, handed to the closing rewards and
// penalties.
struct pass_point_context {
  polar P;             // the pass point, relative
  polar R;             // the receiver, relative
  point Pg;            // their global points
  point Rg;
  polar d;             // from the receiver to P
  double min;          // 2 x kickable
  double med;          // the strongest kick's reach at the player's speed
  double max;          // ... at the speed after one cycle of the player's decay
  const player_record* G;  // the opponent goalie; null without one
  int o0;              // opponents counted for the safety rate
  int o1;              // updates of the two most dangerous interceptors
};

// The situational corrections of a rating S (own direction known, the
// agent not the goalie); the caller clamps the result.
double pass_point_rewards(const pass_point_context& c, double S);

// A rectangle of the pitch, lower-left corner first, edges included.
struct zone_rect {
  double x1;
  double y1;
  double x2;
  double y2;
};

// Passes from one zone of the pitch to another: from_rect holds the
// agent, to_rect the receiver (not the pass point); k is added to S.
struct zone_reward_rule {
  zone_rect from_rect;
  zone_rect to_rect;
  double k;
  int end;  // 1 only in the closing record
};

inline constexpr int ZONE_RULES = 42;
extern const std::array<zone_reward_rule, ZONE_RULES + 1> zone_reward_table;
