/*
 * Runs the player from start-up through the receive loop to the final report, and keeps the
 * interval statistics that the report prints. Start-up builds the records, the connection, the log
 * and the events in a fixed order with signals blocked, then hands control to the receive loop.
 * The report stops signals and the timer, closes the connection, writes the figures to the
 * standard error stream and the log, and closes the log last. The interval functions work on a
 * caller's record: start and stop set marks, and stop folds the interval into the totals.
 */
#include "runtime/agent.h"

#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "link/connection.h"
#include "play/pass_estimate.h"
#include "runtime/dumps.h"
#include "runtime/events.h"
#include "runtime/init.h"
#include "runtime/log.h"
#include "runtime/recv.h"
#include "runtime/server_params.h"
#include "world/field.h"

timeval start_time;
volatile int stop_flag;

namespace {

// Set as soon as the report begins; the type lets a signal handler read and write it without
// seeing a half-written value.
volatile sig_atomic_t report_done;

// The line argument is a fixed number chosen by the caller, not the current source position. The
// result is always -1, so a failing step can return it directly.
int startup_error(int line, const char* text) {
  std::fprintf(stderr, "Error in %s(%d): %s\n", "agent", line, text);
  return -1;
}

// From here on no decision cycle and no second termination signal may
// run: the report is about to close the socket and the log they use.
void hold_signals_and_timer() {
  // The mask goes up before the timer is disarmed, so a tick falling between the two calls stays
  // pending instead of running.
  const sigset_t set = three_signals();
  sigprocmask(SIG_BLOCK, &set, nullptr);
  signals_blocked = 1;
  // A zero interval and value disarm the timer.
  const itimerval off = {};
  setitimer(ITIMER_REAL, &off, nullptr);
}

}  // namespace

int agent_main(int argc, char** argv) {
  // A write to a pipe whose reader has gone (the standard streams of a
  // team started from a script) fails instead of killing the player
  // before its "(bye)" and report.
  signal(SIGPIPE, SIG_IGN);
  catchban = 0;
  signals_blocked = 0;
  gettimeofday(&start_time, nullptr);

  Block_sig();

  // The zeroing must come before the steps below: init_player already reads the number, side and
  // formations from agent_record, and clearing later would wipe them.
  std::memset(&agent_record, 0, sizeof agent_record);
  std::memset(&field, 0, sizeof field);
  std::memset(&server_link, 0, sizeof server_link);

  if (parse_command_line(argc, argv) != 0) return startup_error(67, "Agent: unable init cfg.");
  if (init_connection() != 0) return startup_error(73, "Agent: unable init server.");
  if (open_log() != 0) return startup_error(79, "Agent: unable init log.");
  // From this step on a failure also runs the report, because the connection and the log are open
  // by now and need closing; the earlier failures just return.
  if (init_player() != 0) {
    startup_error(85, "Agent: unable init self.");
    print_post_game_stat();
    return -1;
  }
  if (Init_events() != 0) {
    startup_error(92, "Agent: unable init events.");
    print_post_game_stat();
    return -1;
  }
  pass_init();

  Unblock_sig();
  // Only a game that ran to its end is a success; a receive that failed
  // for good or a server that fell silent is reported as a failure.
  const int ended_normally = Recv_msg();

  print_post_game_stat();
  return ended_normally ? 0 : -1;
}

int print_post_game_stat() {
  // Held before report_done is tested, so no signal can start a second report between the test and
  // the assignment. A repeated call therefore also leaves signals blocked and the timer off.
  hold_signals_and_timer();
  if (report_done) return 0;
  report_done = 1;

  close_connection(*server_connection);

  const agent_record_t& me = agent_record;
  std::fprintf(stderr, "%s (#%u) termination ok.\n", me.player_name,
               static_cast<unsigned>(me.unum));
  std::fprintf(stderr, "Stamina = %6.2f, effort = %6.4f and possible recovery = %6.4f.\n",
               me.stamina, me.effort, me.recovery);
  std::fprintf(stderr, "All sends %u, faults %u, stop time %u and miss time for stat %u.\n",
               me.all_sends, me.faults, me.stop_time, me.miss_time_for_stat);
  std::fputs("Sended   :", stderr);
  print_cmd_counters(&me.Sended);
  std::fputs("Accepted :", stderr);
  print_cmd_counters(&me.Accepted);
  std::fputs("NotInTime:", stderr);
  print_cmd_counters(&me.NotInTime);
  std::fputs("Time usage statistic: min / avg / max / dev / num, times in ms.\n", stderr);
  std::fputs("Decide with ball:", stderr);
  print_time_stat(&me.decide_with_ball);
  std::fputs("Decide free     :", stderr);
  print_time_stat(&me.decide_free);
  std::fputs("See  processing :", stderr);
  print_time_stat(&me.see_processing);

  // The same figures again for the log, along with the parameters and the pass statistics.
  trace_text("<<<<<<<<<<<<<< POST GAME STAT >>>>>>>>>>>>>>>>>>\n");
  dump_params();
  trace_text("Player ");
  trace_text(me.player_name);
  trace_text(" terminated. Stamina = ");
  trace_double(me.stamina);
  trace_text(", effort = ");
  trace_double(me.effort);
  trace_text(" and possible recovery =");
  trace_double(me.recovery);
  trace_newline();
  trace_text("All sends: ");
  trace_int(static_cast<int>(me.all_sends));
  trace_text(" faults: ");
  trace_int(static_cast<int>(me.faults));
  trace_text(" stop time: ");
  trace_int(static_cast<int>(me.stop_time));
  trace_text(" miss time for stat:");
  trace_int(static_cast<int>(me.miss_time_for_stat));
  trace_newline();
  trace_text("Sended commands    :");
  trace_cmd_counters(me.Sended);
  trace_newline();
  trace_text("Accepted commands  :");
  trace_cmd_counters(me.Accepted);
  trace_newline();
  trace_text("NotInTime commands :");
  trace_cmd_counters(me.NotInTime);
  trace_newline();
  trace_text("Time usage statistic: min / avg / max / dev / num, times in ms.\n");
  trace_text("Decide with ball:");
  trace_time_stat(me.decide_with_ball);
  trace_newline();
  trace_text("Decide free     :");
  trace_time_stat(me.decide_free);
  trace_newline();
  trace_text("See processing  :");
  trace_time_stat(me.see_processing);
  trace_newline();
  pass_stat(log_stream());
  trace_text("<<<<<<<<<<<<<< TERMINATION >>>>>>>>>>>>>>>>>>\n\n");
  // Must stay behind pass_stat and the traces, which write to this log.
  close_log();
  return 0;
}

// Clears the two flags only: the signal mask, the timer, the connection and the log stay as the
// report left them.
void reset_termination() {
  report_done = 0;
  stop_flag = 0;
}

void print_cmd_counters(const command_counters* counters) {
  if (!counters) return;
  // Indexed by the CNT_ constants; Command_ID values would pick the wrong counters, as kick is 3
  // in both but turn is 1 here and 4 there.
  const unsigned* c = counters->count;
  std::fprintf(stderr,
               " kick=%4u  dash=%4u  turn=%4u  neck=%4u  catch=%4d  move=%4u  say=%4u changes=%4u\n",
               c[CNT_KICK], c[CNT_DASH], c[CNT_TURN], c[CNT_TURN_NECK],
               static_cast<int>(c[CNT_CATCH]), c[CNT_MOVE], c[CNT_SAY], c[CNT_CHANGE_VIEW]);
}

void print_time_stat(const time_stat* stat) {
  if (!stat) return;
  // Microseconds become milliseconds. The root is taken before scaling, since the variance is in
  // squared microseconds: 250000 gives 500, printed as 0.50.
  std::fprintf(stderr, " %5.2f / %5.2f / %5.2f / %5.2f / %5d\n", stat->min * 0.001,
               stat->avg * 0.001, stat->max * 0.001, std::sqrt(stat->variance) * 0.001,
               stat->count);
}

void time_stat_init(time_stat* stat) {
  if (!stat) return;
  *stat = time_stat{};
}

// A second start before a stop simply replaces the earlier start time.
void time_stat_start(time_stat* stat) {
  if (!stat) return;
  stat->started = 1;
  gettimeofday(&stat->start, nullptr);
}

// Without a preceding start nothing is added, and the reset still clears the stop mark.
void time_stat_stop(time_stat* stat) {
  stat->stopped = 1;
  gettimeofday(&stat->stop, nullptr);
  time_stat_add(stat);
  time_stat_reset(stat);
}

void time_stat_add(time_stat* stat) {
  if (!stat || !stat->started || !stat->stopped) return;
  // Only the microseconds are compared, so an interval that crosses a
  // second boundary is not counted.
  if (stat->start.tv_sec != stat->stop.tv_sec) return;
  // A start at 200000 and a stop at 203500 within one second give 3500.
  const double d = static_cast<double>(stat->stop.tv_usec - stat->start.tv_usec);
  if (d > stat->max) stat->max = d;
  // The count test lets the first interval set the minimum, which would otherwise stay at its
  // initial zero.
  if (d < stat->min || stat->count == 0) stat->min = d;
  const int n = stat->count;
  // Running mean without stored samples: after one interval of 1000, a second of 3000 gives (1000
  // * 1 + 3000) / 2 = 2000.
  stat->avg = (stat->avg * n + d) / (n + 1);
  if (n > 0) stat->variance = ((stat->avg - d) * (stat->avg - d) + stat->variance * (n - 1)) / n;
  stat->count = n + 1;
}

// Drops the two marks but keeps the totals, unlike time_stat_init, which clears everything.
void time_stat_reset(time_stat* stat) {
  stat->started = 0;
  stat->stopped = 0;
}
