#include "play/watchdog.h"

// placeholder until Tick is built
int watchdog_decide = 0;
int watchdog_mode = 0;
