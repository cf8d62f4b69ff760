// Structured dumps of the agent's state into the log. They write
// unconditionally; the callers decide whether the build traces them.
#pragma once

#include "world/field.h"

void dump_self();
void dump_ball();
void dump_goalpost(const goalpost& post);
void dump_player(const player_record& player);
void dump_field();
void dump_formation();
// The current behaviour by its table name, with its parameters.
void dump_behaviour();
// The ball as the race sees it and the ball-control situation.
void dump_ball_control();
