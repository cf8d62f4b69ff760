// Stand-ins for the world model until it is in: every message is taken
// and nothing changes.
#include "runtime/pending_names.h"
#include "world/sensoric.h"

void process_sense_body() {}
void process_see() {}
void Hear() {}
void apply_server_params() {}

int ball_kickable_or_catchable() { return 0; }
