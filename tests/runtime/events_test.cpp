#include "runtime/events.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <ostream>
#include <regex>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "link/playmode.h"
#include "link/udp_peer.h"
#include "play/play_world.h"
#include "runtime/agent.h"
#include "runtime/agent_record.h"
#include "runtime/log_capture.h"
#include "runtime/server_params.h"
#include "world/field.h"

namespace {

bool alarm_blocked_now() {
  sigset_t mask;
  sigprocmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, SIGALRM) == 1;
}

void disarm_timer() {
  const itimerval off = {};
  setitimer(ITIMER_REAL, &off, nullptr);
}

// A cycle runs the real Tick over the world: each test starts from an
// empty world and play layer before the kick-off, in which Tick asks for
// no new choice, with a zeroed agent record, no log and a connection that
// sends nowhere; it puts back the agent record, the connection and the log
// it found. With absolute pause 0 a cycle's Set_timer is refused, so no
// real alarm follows a test.
struct EventsTest : ::testing::Test {
  agent_record_t saved_agent = {};
  connection_t* saved_connection = nullptr;
  FILE* saved_log = nullptr;
  connection_t nowhere = {};
  void SetUp() override {
    saved_agent = agent_record;
    saved_connection = server_connection;
    saved_log = log_stream();
    set_log_file(nullptr);
    play_world();
    std::memset(&agent_record, 0, sizeof agent_record);
    field.playmode = PM_BEFORE_KICK_OFF;
    nowhere.socket_fd = -1;
    server_connection = &nowhere;
    reset_events();
    ASSERT_EQ(Init_events(), 0);
  }
  void TearDown() override {
    disarm_timer();
    Unblock_sig();
    signal(SIGALRM, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    reset_events();
    reset_play();
    reset_world();
    set_default_server_params();
    agent_record = saved_agent;
    server_connection = saved_connection;
    set_log_file(saved_log);
  }
};

TEST_F(EventsTest, BlockingIsAFlagNotACounter) {
  EXPECT_EQ(Block_sig(), 1);
  EXPECT_EQ(Block_sig(), 1);
  EXPECT_TRUE(alarm_blocked_now());
  EXPECT_EQ(signals_blocked, 1);
  EXPECT_EQ(Unblock_sig(), 1);
  EXPECT_FALSE(alarm_blocked_now());
  EXPECT_EQ(signals_blocked, 0);
}

TEST_F(EventsTest, TwoAlarmsWhileBlockedAreOneCycle) {
  catchban = 5;
  Block_sig();
  EXPECT_EQ(Test_sig(SIGALRM), 0);
  EXPECT_EQ(Raise_sig(SIGALRM), 1);
  EXPECT_EQ(Raise_sig(SIGALRM), 1);
  EXPECT_EQ(Test_sig(SIGALRM), 1);
  EXPECT_EQ(catchban, 5);  // nothing ran while blocked
  Unblock_sig();
  EXPECT_EQ(catchban, 4);
  EXPECT_EQ(Test_sig(SIGALRM), 0);
}

TEST_F(EventsTest, CycleEmptiesTheSlotsAndRecordsItsTime) {
  agent_record.current_time = 17;
  agent_record.last_tick_time = 3;
  agent_record.narrowing_requested = 1;
  agent_record.view_narrowed = 1;
  // Filled in an earlier cycle.
  agent_record.motor_command.Command_ID = CMD_DASH;
  agent_record.neck_command.Command_ID = CMD_TURN_NECK;
  agent_record.sensor_command.Command_ID = CMD_CHANGE_VIEW;
  agent_record.say_command.Command_ID = CMD_SAY;
  // No behaviour: the cycle then asks for no view or neck either.
  agent_record.behave = nullptr;
  testing::internal::CaptureStderr();
  on_alarm(SIGALRM);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(agent_record.motor_command.Command_ID, CMD_NONE);
  EXPECT_EQ(agent_record.neck_command.Command_ID, CMD_NONE);
  EXPECT_EQ(agent_record.sensor_command.Command_ID, CMD_NONE);
  EXPECT_EQ(agent_record.say_command.Command_ID, CMD_NONE);
  EXPECT_EQ(agent_record.narrowing_requested, 0);
  EXPECT_EQ(agent_record.view_narrowed, 0);
  EXPECT_EQ(agent_record.last_tick_time, 17);
  EXPECT_EQ(agent_record.all_sends, 0u);
  EXPECT_EQ(catchban, 0);  // 0 stays 0
}

TEST_F(EventsTest, TimerLineOfThePauseAfterSenseIsWrittenOnce) {
  agent_record.absolute_pause = 300000;
  log_capture log;
  Block_sig();
  EXPECT_EQ(Set_timer(300000), 1);
  EXPECT_EQ(Set_timer(1060000), 1);
  EXPECT_EQ(Set_timer(60000), 1);
  disarm_timer();
  const std::string text = log.text();
  const std::string once = "Set_timer(pause_after_sense): 1 s 60 ms\n";
  const size_t at = text.find(once);
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_EQ(text.find("Set_timer(pause_after_sense)", at + 1), std::string::npos);
  if (tracing) {
    EXPECT_NE(text.find("Set_timer: 0 s 300 ms\n"), std::string::npos);
    EXPECT_NE(text.find("Set_timer: 0 s 60 ms\n"), std::string::npos);
  } else {
    EXPECT_EQ(text, once);
  }
}

TEST_F(EventsTest, ArmedTimerStartsACycleAfterItsPause) {
  agent_record.absolute_pause = 10000000;  // the period lies beyond the test
  catchban = 2;
  ASSERT_EQ(Set_timer(20000), 1);
  timeval start, now;
  gettimeofday(&start, nullptr);
  // Bounded wait: the cycle counts catchban down.
  for (int i = 0; i < 200 && catchban == 2; ++i) usleep(5000);
  gettimeofday(&now, nullptr);
  EXPECT_EQ(catchban, 1);
  const long waited_us = (now.tv_sec - start.tv_sec) * 1000000L + (now.tv_usec - start.tv_usec);
  EXPECT_GE(waited_us, 19000);
}

itimerval armed_timer() {
  itimerval timer;
  getitimer(ITIMER_REAL, &timer);
  return timer;
}

struct RefusedTimerCase {
  const char* name;
  int first;   // microseconds
  int period;  // absolute pause
};
void PrintTo(const RefusedTimerCase& c, std::ostream* os) { *os << c.name; }

class RefusedTimer : public EventsTest, public ::testing::WithParamInterface<RefusedTimerCase> {};

// A first expiry of 0 would disarm the timer and a period of 0 fire it
// once: the decision cycles would stop. The timer stays as it was.
TEST_P(RefusedTimer, TimeNotAboveZeroLeavesTheTimerAsItWas) {
  const RefusedTimerCase& c = GetParam();
  agent_record.absolute_pause = 8000000;
  ASSERT_EQ(Set_timer(9000000), 1);
  agent_record.absolute_pause = c.period;
  log_capture log;
  testing::internal::CaptureStderr();
  EXPECT_EQ(Set_timer(c.first), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error in agent(352): Set_timer: cannot setitimer.\n");
  const itimerval timer = armed_timer();
  disarm_timer();
  EXPECT_GE(timer.it_value.tv_sec, 8);  // the 9 s armed before, not yet run down
  EXPECT_EQ(timer.it_interval.tv_sec, 8);
  EXPECT_EQ(timer.it_interval.tv_usec, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Events, RefusedTimer,
    ::testing::Values(RefusedTimerCase{"FirstExpiryZero", 0, 300000},
                      RefusedTimerCase{"FirstExpiryNegative", -60000, 300000},
                      RefusedTimerCase{"PeriodZero", 60000, 0},
                      RefusedTimerCase{"PeriodNegative", 60000, -300000}),
    [](const ::testing::TestParamInfo<RefusedTimerCase>& info) { return info.param.name; });

// 210 is the printers' sentinel of an invalid number; a time of 210 is a
// time like any other.
TEST_F(EventsTest, TimeLinesWriteTwoHundredTenAsANumber) {
  agent_record.absolute_pause = 300000;
  log_capture log;
  Block_sig();
  ASSERT_EQ(Set_timer(210000), 1);
  disarm_timer();
  const timeval saved = start_time;
  gettimeofday(&start_time, nullptr);
  start_time.tv_sec -= 210;  // 210 s and a few microseconds ago
  trace_time_since_start();
  start_time = saved;
  const std::string text = log.text();
  EXPECT_NE(text.find("Set_timer(pause_after_sense): 0 s 210 ms\n"), std::string::npos) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("(^|\n)210 sec [0-9]+ msec\\)\\.\n$")))
      << text;
  EXPECT_EQ(text.find("ERR"), std::string::npos) << text;
}

// The cycles of one server step, driven by on_alarm with a behaviour of the
// test's own: the first cycle turns the body (unless the case says not)
// and the neck by 0.3, later ones move and turn the neck by 0.2. What each
// cycle sends is read back from a local peer.
int step_behaviour_runs;
bool step_first_turns_body;
int turn_then_move() {
  const bool first = step_behaviour_runs++ == 0;
  if (!first) com_move(-10, -20);
  else if (step_first_turns_body) com_turn(0.5);
  com_turn_neck(first ? 0.3 : 0.2);
  return 0;
}

struct BodyStepCase {
  const char* name;
  int clock_stopped;
  bool first_turns_body;  // else the first cycle turns only the neck
  bool report_between;  // a body report between the two cycles
  std::vector<std::string> second_cycle;  // its datagrams of the body and the neck
  int motor_after;  // the motor slot after the second cycle
  double neck_after;  // the neck slot's angle after the second cycle
  unsigned necks_sent;  // turn_necks counted as sent by both cycles
};
void PrintTo(const BodyStepCase& c, std::ostream* os) { *os << c.name; }

class OneBodyCommandPerStep : public EventsTest,
                              public ::testing::WithParamInterface<BodyStepCase> {
 protected:
  udp_peer peer;
  connection_t* saved = nullptr;
  void SetUp() override {
    EventsTest::SetUp();
    set_default_server_params();
    play_world({-30, -20}, 0);
    field.playmode = PM_BEFORE_KICK_OFF;
    agent_record.behave = turn_then_move;
    agent_record.now_decide = 0;
    agent_record.absolute_pause = 0;  // no timer armed by the cycles
    step_behaviour_runs = 0;
    saved = server_connection;
    server_connection = &peer.conn;
  }
  void TearDown() override {
    server_connection = saved;
    EventsTest::TearDown();
  }
  // One cycle; the datagrams it sent of the body and the neck.
  std::vector<std::string> cycle() {
    agent_record.now_decide = 0;
    testing::internal::CaptureStderr();
    on_alarm(SIGALRM);
    testing::internal::GetCapturedStderr();
    std::vector<std::string> sent;
    for (std::string d = peer.next(); d != "<none>"; d = peer.next())
      if (d.rfind("(turn", 0) == 0 || d.rfind("(move", 0) == 0) sent.push_back(d);
    return sent;
  }
};

TEST_P(OneBodyCommandPerStep, LaterCycleOfAStillStepSendsNoBodyCommand) {
  const BodyStepCase& c = GetParam();
  clock_stopped = c.clock_stopped;
  step_first_turns_body = c.first_turns_body;
  EXPECT_EQ(cycle(), std::vector<std::string>{c.first_turns_body ? "(turn 28.65)(turn_neck 17.19)"
                                                                 : "(turn_neck 17.19)"});
  if (c.report_between) new_body_step();
  EXPECT_EQ(cycle(), c.second_cycle);
  EXPECT_EQ(agent_record.motor_command.Command_ID, c.motor_after);
  if (c.motor_after == CMD_TURN) {
    EXPECT_DOUBLE_EQ(agent_record.motor_command.turn_moment, 0.5);
    EXPECT_EQ(agent_record.Sended.count[CNT_MOVE], 0u);
  }
  EXPECT_EQ(agent_record.neck_command.Command_ID, CMD_TURN_NECK);
  EXPECT_DOUBLE_EQ(agent_record.neck_command.neck_angle, c.neck_after);
  EXPECT_EQ(agent_record.Sended.count[CNT_TURN_NECK], c.necks_sent);
}

INSTANTIATE_TEST_SUITE_P(
    Events, OneBodyCommandPerStep,
    ::testing::Values(
        // The server would ignore the move and the second neck turn; the
        // slots keep the turns it carries out, for the next report's
        // prediction.
        BodyStepCase{"ClockStoppedSameStep", 1, true, false, {}, CMD_TURN, 0.3, 1},
        // Each slot of the step is its own: the body command still goes.
        BodyStepCase{"ClockStoppedSameStepAfterANeckTurnAlone", 1, false, false,
                     {"(move -10.00 -20.00)"}, CMD_MOVE, 0.3, 1},
        BodyStepCase{"ClockStoppedNextStep", 1, true, true,
                     {"(move -10.00 -20.00)", "(turn_neck 11.46)"}, CMD_MOVE, 0.2, 2},
        BodyStepCase{"ClockRunning", 0, true, false,
                     {"(move -10.00 -20.00)", "(turn_neck 11.46)"}, CMD_MOVE, 0.2, 2}),
    [](const ::testing::TestParamInfo<BodyStepCase>& info) { return info.param.name; });

// A termination signal that arrives inside a cycle whose sends all fail
// (the server address takes nothing: port 0): the cycle runs to its end,
// the failed sends are counted, and then the report ends the process with
// the signal's status. Run in a child process, which the end takes down.
int turn_and_get_terminated() {
  com_turn(0.5);
  raise(SIGTERM);  // not masked in the cycle: its handler runs at once
  return 0;
}

TEST(TerminationInACycle, SignalDuringFailingSendsEndsAfterTheCycleWithTheReport) {
  int err_pipe[2];
  ASSERT_EQ(pipe(err_pipe), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(err_pipe[1], STDERR_FILENO);
    close(err_pipe[0]);
    reset_events();
    reset_termination();
    play_world({-10, -20}, 0);
    field.playmode = PM_BEFORE_KICK_OFF;  // no new choice replaces the behaviour
    std::snprintf(agent_record.player_name, sizeof agent_record.player_name, "%s", "Gideon");
    agent_record.behave = turn_and_get_terminated;
    agent_record.now_decide = 0;
    agent_record.communicate_counter = 0;
    static connection_t nowhere{};
    nowhere.socket_fd = socket(AF_INET, SOCK_DGRAM, 0);
    nowhere.server_addr.sin_family = AF_INET;
    nowhere.server_addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    nowhere.server_addr.sin_port = 0;
    server_connection = &nowhere;
    set_log_file(std::tmpfile());
    if (Init_events() != 0) _exit(90);
    on_alarm(SIGALRM);
    _exit(91);  // the deferred termination did not end the process
  }
  close(err_pipe[1]);
  std::string err;
  char chunk[512];
  for (ssize_t n; (n = read(err_pipe[0], chunk, sizeof chunk)) > 0;) err.append(chunk, n);
  close(err_pipe[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), SIGTERM) << err;
  EXPECT_EQ(err.find("Gideon (#7) termination ok.\n"), err.rfind("Gideon (#7) termination ok.\n"))
      << err;
  ASSERT_NE(err.find("Gideon (#7) termination ok.\n"), std::string::npos) << err;
  // The turn was tried and failed; nothing went out.
  EXPECT_TRUE(std::regex_search(err, std::regex("All sends 0, faults [1-9][0-9]*,"))) << err;
}

}  // namespace
