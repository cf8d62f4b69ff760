#include "play/goalie_decisions.h"

// placeholder until the goalie decisions are built
void goalie_decide() {}
void goalie_decide_freekick(int) {}
void goalie_decide_cornerkick(int) {}
void goalie_decide_pause() {}
