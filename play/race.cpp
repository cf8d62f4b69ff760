#include "play/race.h"

player_record* TM1 = nullptr;
player_record* TM2 = nullptr;
player_record* OPP = nullptr;
int tm1_itime = 100;
int tm2_itime = 100;
int opp_itime = 100;
int my_itime = 100;
point tm1_intercept_pos;
point tm2_intercept_pos;
point opp_intercept_pos;
point my_intercept_pos;

// placeholder until the race to the ball is built: no race, 12 "unknown"
int Who_control_ball() { return WWB_UNKNOWN; }
