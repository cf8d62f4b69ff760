// Hearing: the referee's play modes and messages, and the frame check of
// the texts the teammates say.
#pragma once

// Our goalie holds the ball after a catch; cleared by most restarts.
extern int goalie_caught;

// Referee messages that name no play mode. Each returns 1 when it knew the
// text and applied it, 0 otherwise (also for no text).
int goalie_catch_ball_msg(const char* text);
int half_time_msg(const char* text);
int time_up_msg(const char* text);
int drop_ball_msg(const char* text);

// The effects of the play mode c heard from the referee.
void apply_referee_playmode(int c);

// A teammate's heard text: the payload after its time stamp when the text
// is one of ours and recent enough, nullptr when it is dropped.
const char* team_message_payload(const char* text);

// Back to the start-up state, for tests.
void reset_hear();
