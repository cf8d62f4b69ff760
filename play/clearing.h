// The ball near the own goal or in a hurry: "clear ball", "shoot out",
// the clearing threshold, stopping the ball, and the quick choice between
// shot, pass and dribble when the ball comes within reach.
#pragma once

#include "runtime/agent_record.h"

// 1 while choose_ball_action runs, so that the behaviour it starts cannot
// start it again.
extern int choose_guard;

int Clear_ball();
int shootout();
double clear_threshold();
void stop_ball();
void choose_ball_action();
// The rule of choose_ball_action on its three ratings (shot, dribble, pass
// already weighted by Passable): shoot, dribble or pass.
behave_fn ball_action_rule(double s, double d, double p);

// Back to the start-up state, for tests.
void reset_clearing();
