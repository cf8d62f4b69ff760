// Stand-in for the goalie's "after catch" run function until the goalie
// behaviours are in.
#include "runtime/pending_names.h"

int After_catch() { return 0; }
