// The server's own parameters in place of the built-in defaults.
#pragma once

struct server_param_info;

// Applies one parsed server_param message; apply_server_params (the
// receive loop's entry point) applies the one in the current ring slot.
void apply_server_param_info(const server_param_info& info);

// Seen distances as the server quantises them, with the step of the
// message; a step of 0 or less gives plain 0.1 m steps.
double quantise_with_step(double x);
