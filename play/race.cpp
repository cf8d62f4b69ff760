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

// placeholder until the race to the ball is built
int intercept_time(player_record*, point*, int) { return 100; }

void reset_race() {
  TM1 = TM2 = OPP = nullptr;
  tm1_itime = tm2_itime = opp_itime = my_itime = 100;
  tm1_intercept_pos = tm2_intercept_pos = opp_intercept_pos = my_intercept_pos = point{};
}
