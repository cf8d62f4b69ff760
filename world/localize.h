// The agent's own pose from one see: the head direction from a field line,
// the position from the field flags.
#pragma once

#include "link/parser.h"
#include "world/geometry.h"

// Global head direction (radians, own team's frame) from the lines of the
// see, written into dir; 1 on success, 0 when the see has no line or the
// line that decides has an unknown id. Lines carry head-relative degrees.
int head_dir_from_lines(const visual_info& see, int side, double& dir);

// Position of field flag id in the own team's frame (side 1 left, 2 right);
// 0 for another side or an id that is not a field flag.
int flag_position(int id, int side, point& out);

// Own position and body direction from the see: flags must already carry
// body-relative directions, lines head-relative ones. 1 when the position
// was computed; on 0 dir may hold a changed value and the caller keeps its
// previous pose. A flag whose distance is not a finite number above 0
// takes no part, and a mean that is not finite counts as no position.
int localize_from_flags(const visual_info& see, int side, double head_angle, point& pos,
                        double& dir);
