// Start-up, the termination report and the interval statistics.
#pragma once

#include <sys/time.h>

#include "runtime/agent_record.h"

// Taken once at the very start; trace time stamps are relative to it.
extern timeval start_time;
// When set, the receive loop returns after its current turn.
extern volatile int stop_flag;

int agent_main(int argc, char** argv);
int print_post_game_stat();
void print_cmd_counters(const command_counters* counters);
void print_time_stat(const time_stat* stat);

void time_stat_init(time_stat* stat);
void time_stat_start(time_stat* stat);
void time_stat_stop(time_stat* stat);
void time_stat_add(time_stat* stat);
void time_stat_reset(time_stat* stat);
