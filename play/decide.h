// The decision cycle's entry: what the agent does in one cycle.
#pragma once

// One decision cycle: fills the command slots through the setters.
// Always 1.
int Tick();
