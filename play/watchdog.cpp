/*
 * Holds the decision-cycle counters, zero at start-up and after a reset.
 */
#include "play/watchdog.h"

int watchdog_decide = 0;
unsigned watchdog_mode = 0;
int prev_tm1_ahead = 0;

void reset_watchdog() {
  watchdog_decide = 0;
  watchdog_mode = 0;
  prev_tm1_ahead = 0;
}
