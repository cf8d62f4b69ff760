// The handlers of the teammates' messages. Each takes the payload (the
// heard text after its time stamp) and the direction it was heard from,
// in degrees, and returns 1 when it took the message.
#pragma once

int GetInfo(const char* text, double direction);
int GetBallOwner(const char* text, double direction);
int GetPass(const char* text, double direction);
int GetPassCandidate(const char* text, double direction);
