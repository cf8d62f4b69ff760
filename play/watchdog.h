// Counters of the decision cycle that force a new choice when a behaviour
// or a play mode lasts too long.
#pragma once

// placeholder until Tick is built: both stay 0
extern int watchdog_decide;  // cycles since the behaviour was last chosen
extern int watchdog_mode;    // cycles since the last play-mode change

