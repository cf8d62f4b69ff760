#include "play/behaviours_pending.h"

// placeholder until the init position behaviour is built
int init_pos_reached = 0;
// placeholder until the set-play decisions are built
int setplay_ball_known = 0;
