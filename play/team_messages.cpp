#include "play/team_messages.h"

// placeholder until the team messages are built: says nothing
int say_pass(int) { return 0; }
int say_pass_candidate() { return 0; }
int say_ball_owner(const player_record*) { return 0; }
int say_info() { return 0; }
// placeholder until the team messages are built: accepts nothing
int GetInfo(const char*, double) { return 0; }
int GetBallOwner(const char*, double) { return 0; }
int GetPass(const char*, double) { return 0; }
int GetPassCandidate(const char*, double) { return 0; }
// placeholder until the team messages are built
void set_player_info(int, double, point, int, int) {}
