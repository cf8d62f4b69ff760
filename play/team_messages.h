// The ten team messages: their writers, the hear handlers that read them,
// and what a heard fact writes into the world model.
#pragma once

#include "world/field.h"
#include "world/geometry.h"

// Writers: what Com_Say answers (1 the text took the say slot), or 0 when
// nothing was said.
int say_pass(int after_kick);
int say_pass_candidate();
int say_ball_owner(const player_record* player);
int say_info();

// Hear handlers. Each takes the payload (the heard text after its time
// stamp) and the direction it was heard from, in degrees, and returns 1
// when it took the message.
int GetInfo(const char* text, double direction);
int GetBallOwner(const char* text, double direction);
int GetPass(const char* text, double direction);
int GetPassCandidate(const char* text, double direction);

// Heard facts about a player into a teammate (teammate 1) or an opponent
// record.
void set_player_info(int unum, double stamina, point pos, int goalie, int teammate);
