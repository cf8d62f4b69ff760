// The agent's model of how the simulator turns command arguments into
// motion: kick acceleration, turn inertia, dash speed and stamina. Pure
// reads of server_params and the agent's own body state.
#pragma once

#include "world/geometry.h"

// Ball acceleration of a kick of the given power at a ball lying at the
// relative (dist, dir); the effectiveness is not clipped, so a ball beyond
// reach gives less (or a negative value).
double kick_accel_for_ball(double dist, double dir, double power);
// The same for the ball at its relative polar ball.
double kick_accel(double power, polar ball);
// Power that gives the ball at ball the acceleration accel, within the
// power range; max_power when the kick would hardly move the ball.
double kick_power_for_accel(double accel, polar ball);
// Both for the ball of the world model.
double kick_accel(double power);
double kick_power_for_accel(double accel);

// Angle a turn of the given moment really turns the body at speed.
double turn_for_moment(double speed, double moment);
double effective_turn(double moment);  // at the own speed
// Moment that turns the body by angle at the own speed; only the upper
// bound max_moment is applied.
double turn_moment_for_angle(double angle);

// Signed speed along the body after one dash from (speed, speed_dir).
double forward_speed_after_dash(double speed, double speed_dir, double power);
double speed_after_dash(double power);  // from the own velocity
// The velocity v after one command of type Command_ID (dash or turn).
polar velocity_after_command(polar v, double value, int type);
// Dash power that brings the forward speed to w in one dash (effort and
// stamina ignored).
double dash_power_for_speed(double w);
double dash_power_to_stop();

// Enough stamina for n full dashes beyond one cycle's recovery.
int stamina_enough(double n);
// Speed the stamina allows: player_max_speed at full stamina down to what
// the recovery alone sustains at the recovery threshold.
double sustainable_speed();
// Stamina near the recovery threshold (strict: also near the effort one
// while effort is reduced).
int stamina_low(int strict);

// Cycles the ball needs for dist from speed, rounded; 210 for never.
int ball_cycles_rounded(double dist, double speed);
