#include "runtime/events.h"

#include <csignal>
#include <unistd.h>

#include "runtime/agent.h"

int catchban;
int signals_blocked;

namespace {

sigset_t three_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGALRM);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

// Placeholder until the decision cycle exists: only the two termination
// actions are installed; there is no alarm handler yet and the timer is
// never armed.
int Init_events() {
  struct sigaction action = {};
  action.sa_handler = on_terminate_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  if (sigaction(SIGTERM, &action, nullptr) != 0) return 2;
  if (sigaction(SIGINT, &action, nullptr) != 0) return 3;
  return 0;
}

// Placeholder until the signal layer lands in full: blocks with
// sigprocmask, without the error lines.
int Block_sig() {
  if (signals_blocked) return 1;
  const sigset_t set = three_signals();
  if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0) return 0;
  signals_blocked = 1;
  return 1;
}

// Placeholder until the signal layer lands in full.
int Unblock_sig() {
  if (!signals_blocked) return 1;
  const sigset_t set = three_signals();
  if (sigprocmask(SIG_UNBLOCK, &set, nullptr) != 0) return 0;
  signals_blocked = 0;
  return 1;
}

// Placeholder until the signal layer lands in full.
void on_terminate_signal(int signum) {
  stop_flag = 1;
  print_post_game_stat();
  _exit(signum);
}
