// Signals and the decision timer. One decision cycle runs inside the
// SIGALRM handler; the receive loop blocks the three signals while it
// changes the world, so a cycle always sees a complete update.
#pragma once

#include <csignal>

// Cycles before the next catch is allowed.
extern int catchban;
// 1 while Block_sig holds SIGALRM, SIGTERM and SIGINT blocked.
extern int signals_blocked;

// 0, or 1, 2, 3 for the action (alarm, termination, interrupt) that could
// not be installed.
int Init_events();
// One decision cycle: empties the slots, runs Tick, sends, re-arms.
void on_alarm(int signum);
// Ends the agent on SIGTERM or SIGINT: stop_flag, the report, then exit
// with the signal number as the status. Inside a decision cycle the end
// waits until the cycle is complete.
void on_terminate_signal(int signum);
// SIGALRM, SIGTERM and SIGINT: the signals whose handlers share the world,
// the socket and the log with the receive loop.
sigset_t three_signals();

// Holds the three signals off for one write and then restores the mask as
// it was, whatever Block_sig holds; signals_blocked is not touched.
struct signals_held {
  sigset_t saved;
  bool active;  // the signals could run here, so they are held
  signals_held();
  ~signals_held();
  signals_held(const signals_held&) = delete;
  signals_held& operator=(const signals_held&) = delete;
};

// Block or unblock SIGALRM, SIGTERM and SIGINT together; nothing happens
// when they already are in that state. 1 on success, 0 on failure.
int Block_sig();
int Unblock_sig();
// 1 when the signal is pending, 0 when not or when that cannot be read.
int Test_sig(int signum);
// Raises the signal in the own process; 1 when raised.
int Raise_sig(int signum);
// Arms the real-time interval timer: first expiry after usec microseconds,
// then every absolute pause. 1 on success; 0, with the error line, when the
// timer cannot be set or either time is not above 0.
int Set_timer(int usec);
// Set_timer(pause_after_sense); always 1.
int Sync_timer();
// A body report was handed on: the server's next step has begun and takes
// a body command and a neck turn again. While the clock stands still a
// cycle sends no body command once one has gone out in the same step, and
// no neck turn once one has.
void new_body_step();

// Writes "<seconds> sec <milliseconds> msec).\n", the time since start-up,
// after a text the caller ends with "in (".
void trace_time_since_start();

// Back to the state of start-up (timer line not yet written, no deferred
// termination), for tests.
void reset_events();
