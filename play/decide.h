// The decision cycle's entry: what the agent does in one cycle.
#pragma once

// One decision cycle: brings the race to the ball up to date, chooses a
// behaviour when one is needed, runs it between the view and the neck
// control, says what is due and keeps the watchdogs. Always 1.
int Tick();
