// Start-up, the termination report and the interval statistics.
#pragma once

#include <sys/time.h>

#include "runtime/agent_record.h"

// Taken once at the very start; trace time stamps are relative to it.
extern timeval start_time;
// When set, the receive loop returns after its current turn.
extern volatile int stop_flag;

// The whole life of the process: start-up, the receive loop, the report.
// 0 after a normal end of the game, -1 after a failed start-up step or a
// game that ended because the server failed or fell silent.
int agent_main(int argc, char** argv);
// The termination report: "(bye)", the statistics on the standard error
// stream and into the log, then the log closed. Runs once; later calls
// return at once. Always 0.
int print_post_game_stat();
// Lets the report run again and clears stop_flag, for tests.
void reset_termination();
void print_cmd_counters(const command_counters* counters);
void print_time_stat(const time_stat* stat);

void time_stat_init(time_stat* stat);
void time_stat_start(time_stat* stat);
void time_stat_stop(time_stat* stat);
void time_stat_add(time_stat* stat);
void time_stat_reset(time_stat* stat);
