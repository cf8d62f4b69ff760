#include "play/decide.h"

// Placeholder until the decisions exist: the agent keeps its cycle but
// asks for nothing.
int Tick() { return 1; }
