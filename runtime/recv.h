// The receive loop: every datagram of the server, parsed and handed to the
// world model with the signals blocked; it also paces the decision cycle.
#pragma once

// The text of the last datagram, always terminated.
inline constexpr int receive_buffer_size = 8192;
extern char receive_buffer[receive_buffer_size];

// Runs until stop_flag is set after a turn (1) or a receive fails or the
// server falls silent (0); called with the signals unblocked and returns
// with them unblocked.
int Recv_msg();
