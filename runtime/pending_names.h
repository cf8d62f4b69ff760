// Names the setters and the receive loop use whose own headers are still
// being written elsewhere; each goes when its header is in.
#pragma once

// world/queries.h
int ball_kickable_or_catchable();
// play/goalie.h: run function of "goalie after catch ball"
int After_catch();
