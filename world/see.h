// Applying one see: directions into the body frame, the own pose, every
// object merged, and the in-view flags of what the record remembers.
#pragma once

#include "link/parser.h"

// Turns the object directions of a see (degrees, head-relative) into the
// body frame in place; lines keep theirs. An object seen by its direction
// only carries it in dist.
void see_dirs_to_body(visual_info& see, double head_angle);
// Sets the view flag of the ball, the goals and every remembered player.
void update_view_flags();
// Checks a localised see against the turn the simulation step expected;
// sets turndir and turndir_valid.
void check_see_time();
