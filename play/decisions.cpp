#include "play/decisions.h"

// placeholder until the play-on decisions are built
void decide() {}
void decide_with_ball() {}
void decide_alone_near() {}
void decide_alone_middle() {}
void decide_alone_far() {}
void decide_teammate_too() {}
void decide_opponent_too() {}
void decide_teammate_with_ball() {}
void decide_opponent() {}
void decide_close_opp_vs_one() {}
void decide_close_opp_vs_many() {}
void decide_default() {}
