// Every record the decision layer keeps between cycles, back to its
// start-up state, for tests.
#pragma once

void reset_play();
