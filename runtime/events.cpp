#include "runtime/events.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/time.h>
#include <unistd.h>

#include "play/decide.h"
#include "runtime/agent.h"
#include "runtime/agent_record.h"
#include "runtime/log.h"
#include "runtime/senders.h"
#include "world/field.h"

int catchban;
int signals_blocked;

namespace {

int timer_line_written;
// Set while on_alarm runs; a termination signal that arrives then is kept
// in terminate_signal and carried out when the cycle is complete, so the
// report never sees a half-sent cycle or a log line cut in two.
volatile sig_atomic_t in_cycle;
volatile sig_atomic_t terminate_signal;

// The server carries out one body command and one neck turn per step and
// ignores any later one of the same step. A step begins with each body
// report; while the clock stands still a see can start a second cycle
// inside it.
struct step_command {
  int sent;            // one of this kind has gone out in this step
  command_slot taken;  // the one the server has taken
};
step_command step_body;
step_command step_neck;

// A second command of the kind in one step would be lost at the server,
// and the body report cannot tell while the clock stands still; the
// behaviour asks again after the next report. Empties the slot of such a
// command before the send; true when it did.
bool hold_in_step(const step_command& step, command_slot& slot) {
  const bool held = clock_stopped && step.sent;
  if (held) slot.Command_ID = CMD_NONE;
  return held;
}

// After the send the slot holds what the server carries out in this step,
// for the prediction of the next body report.
void keep_for_step(step_command& step, command_slot& slot, bool held) {
  if (held) {
    slot = step.taken;
  } else if (slot.Command_ID != CMD_NONE) {
    step.sent = 1;
    step.taken = slot;
  }
}

void error_line(int line, const char* text, bool into_log) {
  std::fprintf(stderr, "Error in %s(%d): %s\n", "agent", line, text);
  if (into_log) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "Error in %s(%d): %s\n", "agent", line, text);
    trace_text(buffer);
  }
}

// "<label><seconds> s <milliseconds> ms\n" of the first expiry. Plain
// numbers: trace_int would print a time of 210 as the sentinel "ERR".
void trace_timer_line(const char* label, const timeval& first) {
  trace_text(label);
  trace_formatted("%ld s %ld ms\n", static_cast<long>(first.tv_sec),
                  static_cast<long>(first.tv_usec / 1000));
}

[[noreturn]] void terminate_now(int signum) {
  print_post_game_stat();
  // _exit leaves the standard output's buffer unwritten.
  std::fflush(stdout);
  _exit(signum);
}

}  // namespace

sigset_t three_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGALRM);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

// Inside the decision cycle no handler that writes can run (SIGALRM is
// masked, a termination only notes itself), and while Block_sig holds the
// signals nothing can run at all: the hold would only cost two system
// calls per trace piece, thousands in a traced cycle.
signals_held::signals_held() : active(!in_cycle && !signals_blocked) {
  if (!active) return;
  const sigset_t set = three_signals();
  sigprocmask(SIG_BLOCK, &set, &saved);
}

signals_held::~signals_held() {
  if (active) sigprocmask(SIG_SETMASK, &saved, nullptr);
}

void trace_time_since_start() {
  timeval now;
  gettimeofday(&now, nullptr);
  long sec = now.tv_sec - start_time.tv_sec;
  long usec = now.tv_usec - start_time.tv_usec;
  if (usec < 0) {
    --sec;
    usec += 1000000;
  }
  // Plain numbers, as in trace_timer_line.
  trace_formatted("%ld sec %ld msec).\n", sec, usec / 1000);
}

int Init_events() {
  struct sigaction alarm_action = {};
  alarm_action.sa_handler = on_alarm;
  sigemptyset(&alarm_action.sa_mask);
  sigaddset(&alarm_action.sa_mask, SIGALRM);
  alarm_action.sa_flags = SA_RESTART;
  if (sigaction(SIGALRM, &alarm_action, nullptr) != 0) {
    error_line(373, "Init events : unable set action on alarm.", false);
    return 1;
  }
  // No decision cycle may start inside the report.
  struct sigaction end_action = {};
  end_action.sa_handler = on_terminate_signal;
  end_action.sa_mask = three_signals();
  end_action.sa_flags = SA_RESTART;
  if (sigaction(SIGTERM, &end_action, nullptr) != 0) {
    error_line(382, "Init events : unable set action on termination.", false);
    return 2;
  }
  if (sigaction(SIGINT, &end_action, nullptr) != 0) {
    error_line(387, "Init events : unable set action on interrupt.", false);
    return 3;
  }
  return 0;
}

void on_alarm(int) {
  const int saved_errno = errno;
  in_cycle = 1;
  agent_record_t& me = agent_record;
  if (tracing) {
    trace_text("Signal recv in (");
    trace_time_since_start();
  }
  me.motor_command.Command_ID = CMD_NONE;
  me.neck_command.Command_ID = CMD_NONE;
  me.sensor_command.Command_ID = CMD_NONE;
  me.say_command.Command_ID = CMD_NONE;
  me.narrowing_requested = 0;
  me.view_narrowed = 0;
  catchban = catchban > 0 ? catchban - 1 : 0;

  Tick();
  me.last_tick_time = me.current_time;

  const bool body_held = hold_in_step(step_body, me.motor_command);
  const bool neck_held = hold_in_step(step_neck, me.neck_command);
  send_motor_command();
  keep_for_step(step_body, me.motor_command, body_held);
  keep_for_step(step_neck, me.neck_command, neck_held);
  send_sensor_command();
  send_say_command();
  Set_timer(me.absolute_pause);

  in_cycle = 0;
  if (terminate_signal) terminate_now(terminate_signal);
  errno = saved_errno;
}

void on_terminate_signal(int signum) {
  stop_flag = 1;
  if (in_cycle) {
    if (!terminate_signal) terminate_signal = signum;
    return;
  }
  terminate_now(signum);
}

int Block_sig() {
  if (signals_blocked) return 1;
  const sigset_t set = three_signals();
  if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0) {
    error_line(237, "Block_sig : cannot blocked.", true);
    return 0;
  }
  signals_blocked = 1;
  return 1;
}

int Unblock_sig() {
  if (!signals_blocked) return 1;
  const sigset_t set = three_signals();
  if (sigprocmask(SIG_UNBLOCK, &set, nullptr) != 0) {
    error_line(293, "Unblock_sig : cannot unblocked.", true);
    return 0;
  }
  signals_blocked = 0;
  sigset_t pending;
  if (sigpending(&pending) != 0) {
    error_line(300, "Unblock_sig : cannot pending.", true);
    return 0;
  }
  return 1;
}

int Test_sig(int signum) {
  sigset_t pending;
  if (sigpending(&pending) != 0) {
    trace_text("Test_sig : cannot test pending.");
    return 0;
  }
  return sigismember(&pending, signum) == 1 ? 1 : 0;
}

int Raise_sig(int signum) {
  if (tracing) {
    trace_text("Raise ");
    trace_int(signum);
    trace_text(" signal in (");
    trace_time_since_start();
  }
  return raise(signum) == 0 ? 1 : 0;
}

int Set_timer(int usec) {
  const int period = agent_record.absolute_pause;
  // A first expiry of 0 would disarm the timer and a period of 0 let it
  // fire only once: either would end the decision cycles.
  if (usec <= 0 || period <= 0) {
    error_line(352, "Set_timer: cannot setitimer.", false);
    return 0;
  }
  itimerval timer = {};
  timer.it_value.tv_sec = usec / 1000000;
  timer.it_value.tv_usec = usec % 1000000;
  timer.it_interval.tv_sec = period / 1000000;
  timer.it_interval.tv_usec = period % 1000000;
  if (!timer_line_written && usec != period) {
    timer_line_written = 1;
    trace_timer_line("Set_timer(pause_after_sense): ", timer.it_value);
  }
  if (tracing) trace_timer_line("Set_timer: ", timer.it_value);
  if (setitimer(ITIMER_REAL, &timer, nullptr) != 0) {
    error_line(352, "Set_timer: cannot setitimer.", false);
    return 0;
  }
  return 1;
}

int Sync_timer() {
  if (tracing) {
    trace_text("Timer: synchronized in (");
    trace_time_since_start();
  }
  Set_timer(agent_record.pause_after_sense);
  return 1;
}

void new_body_step() {
  step_body.sent = 0;
  step_neck.sent = 0;
}

void reset_events() {
  step_body = step_command{};
  step_neck = step_command{};
  catchban = 0;
  signals_blocked = 0;
  timer_line_written = 0;
  in_cycle = 0;
  terminate_signal = 0;
}
