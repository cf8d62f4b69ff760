// The goalie's own decisions, in play on, at restarts and in pauses.
#pragma once

void goalie_decide();
void goalie_decide_freekick(int side);
void goalie_decide_cornerkick(int side);
void goalie_decide_pause();
