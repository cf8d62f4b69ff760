// The receive loop: every datagram of the server, parsed and handed to the
// world model with the signals blocked.
#pragma once

// Runs until stop_flag is set after a turn or a receive fails; called
// with the signals unblocked and returns with them unblocked.
void Recv_msg();
