// Play-on decisions of a field player by the ball-control situation. Each
// stores one run function in behave.
#pragma once

void decide();
// Weighs clearing, passing, shooting and dribbling with the ball.
void decide_with_ball();
// The choice of decide_with_ball from its four ratings: the clearing
// threshold c, the best pass p0, the shot s and the dribble d (a forward's
// pass weight draws once when p0 > 0).
void choose_with_ball(double c, double p0, double s, double d);
void decide_alone_near();
void decide_alone_middle();
void decide_alone_far();
void decide_teammate_too();
void decide_opponent_too();
void decide_teammate_with_ball();
void decide_opponent();
void decide_close_opp_vs_one();
void decide_close_opp_vs_many();
void decide_default();
