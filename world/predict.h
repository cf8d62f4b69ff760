// The one-cycle prediction: moves the agent by last cycle's body command
// and every remembered object by its velocity and decay, and expresses
// them again relative to the agent's new place and direction.
#pragma once

#include "world/geometry.h"

struct command_slot;

// The world moved one cycle on for the body report of time t.
void simulator(int t);
// The agent's displacement that the command in slot gives this cycle,
// relative to the body direction before a turn.
polar command_motion(const command_slot& slot);
// The own motion of this cycle; leaves the decayed speed for the next.
polar predict_own_velocity();
// One cycle of the stamina, effort and recovery model.
void simulate_stamina();
void simulate_ball(polar move, double turn);
// Moves one object one cycle; the first four are its members, changed in
// place. While the own direction is unknown, a place that cannot be
// computed (no valid polar) becomes an unknown direction with an unknown
// velocity, and math_error stays set.
void sim_object(point& pos, point& global_vel, polar& rel, polar& rel_vel, polar move,
                double decay, double turn);
