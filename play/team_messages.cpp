#include "play/team_messages.h"

// placeholder until the team messages are built: accepts nothing
int GetInfo(const char*, double) { return 0; }
// placeholder until the team messages are built: accepts nothing
int GetBallOwner(const char*, double) { return 0; }
// placeholder until the team messages are built: accepts nothing
int GetPass(const char*, double) { return 0; }
// placeholder until the team messages are built: accepts nothing
int GetPassCandidate(const char*, double) { return 0; }
