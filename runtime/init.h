// The command line of one agent process.
#pragma once

#include <string>

// The -d directory of the log file; empty when -d was not given.
extern std::string log_dir;

// 0 on success; 1 no arguments, 2 no -n, 3 -n too long, -t invalid or no
// host, 4 -h too long or -r out of range, 11 team.conf not loaded.
int parse_command_line(int argc, char** argv);
