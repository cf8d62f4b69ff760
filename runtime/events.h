// Signals and the decision timer: the three signals are blocked while the
// world changes and while the agent starts and ends.
#pragma once

// Cycles before the next catch is allowed.
extern int catchban;
// 1 while Block_sig holds SIGALRM, SIGTERM and SIGINT blocked.
extern int signals_blocked;

// 0, or 1, 2, 3 for the action (alarm, termination, interrupt) that could
// not be installed.
int Init_events();
// Block or unblock SIGALRM, SIGTERM and SIGINT together; 1 on success.
int Block_sig();
int Unblock_sig();
// Ends the agent on SIGTERM or SIGINT: the report, then exit with the
// signal number as the status.
void on_terminate_signal(int signum);
