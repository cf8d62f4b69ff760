// The command setters: behaviours ask for commands here and never send
// anything. Each setter checks and clamps its arguments with the server's
// parameters and fills one slot of the cycle; a slot already filled in
// this cycle is not replaced. 1 when the slot was filled, 0 when refused.
#pragma once

// Moves the goalie made since the referee's last catch; the hearing of the
// referee resets it.
extern int moves_after_catch;

// x, y in metres of the own field frame, within the field's edges.
int com_move(double x, double y);
int com_dash(double power);
// moment in radians; at least one degree.
int com_turn(double moment);
// The turn whose moment turns the body by angle (radians) at the own speed.
int com_turn_toward(double angle);
// power and direction (radians, relative to the body). Before its checks
// the kick is revised for a ball that may have hit the player, a ball
// kicked into the own body and an opponent that reaches the ball now.
int com_kick(double power, double direction);
// direction in radians relative to the body; only in play_on and not
// while a catch ban runs. One beyond the server's catch directions is
// turned to the nearer edge, and taken only when the ball lies in the
// catch area along that edge.
int com_catch(double direction);
// angle in radians; the neck stays within its range.
int com_turn_neck(double angle);
// width 0 narrow, 1 normal, 2 wide; quality 0 high (the only one asked).
int com_change_view(int width, int quality);
// At most 9 characters; the cycle's time stamp goes in front.
int Com_Say(const char* text);

// Back to the start-up state, for tests.
void reset_commands();
