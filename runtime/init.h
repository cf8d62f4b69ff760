// The command line of one agent process.
#pragma once

#include <string>

// The -d directory of the log file; empty when -d was not given.
extern std::string log_dir;

// The -t pause after sense_body in microseconds; 0 when -t was not given.
extern long long sense_pause_option;

// 0 on success; 1 no arguments, 2 no -n, 3 -n too long, -t invalid or no
// host, 4 -h too long or -r out of range, 11 team.conf not loaded (or
// without this player's number or some formation's task).
int parse_command_line(int argc, char** argv);

// Lets a -t pause take the place of the step-based pause_after_sense; called
// whenever the pauses are set from a simulator step. A pause that is not
// above 0 or not below absolute_pause is left out: the timer needs a first
// expiry inside its own period.
void apply_sense_pause_option();
