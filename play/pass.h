// Passing: estimation of passes and the pass behaviours.
#pragma once

#include <cstdio>

// Start-up hook of the pass module; does nothing.
void pass_init();
// Statistics hook of the report; writes nothing into the log given.
void pass_stat(FILE* log);
