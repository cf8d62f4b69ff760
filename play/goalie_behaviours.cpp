#include "play/goalie_behaviours.h"

// placeholder until the goalie behaviours are built
int After_catch() { return 0; }
