#include "runtime/recv.h"

// Placeholder until the receive loop exists: returns at once, so a joined
// agent goes straight to its report.
void Recv_msg() {}
