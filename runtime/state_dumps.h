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
