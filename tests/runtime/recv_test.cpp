#include "runtime/recv.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "link/connection.h"
#include "link/parser.h"
#include "link/playmode.h"
#include "play/play_world.h"
#include "runtime/agent.h"
#include "runtime/agent_record.h"
#include "runtime/events.h"
#include "runtime/log_capture.h"
#include "runtime/server_params.h"
#include "world/field.h"

namespace {

const std::string recv_banner = "Recv:-------------------------------------------------------\n";
const std::string param_banner =
    "RecvServerParam:-------------------------------------------------------\n";

// The text of the first recorded datagram that begins with prefix.
std::string recorded(const std::string& prefix) {
  std::ifstream in(DATAGRAMS_FILE);
  std::string line;
  while (std::getline(in, line)) {
    const size_t at = line.find(" (");
    if (line[0] != '#' && at != std::string::npos && line.compare(at + 1, prefix.size(), prefix) == 0)
      return line.substr(at + 1);
  }
  return "";
}

bool alarm_blocked_now() {
  sigset_t mask;
  sigprocmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, SIGALRM) == 1;
}

int loopback_socket(sockaddr_in* addr) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  *addr = {};
  addr->sin_family = AF_INET;
  addr->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(addr), sizeof *addr);
  socklen_t len = sizeof *addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(addr), &len);
  return fd;
}

// The loop on a socket of its own, fed by a local "server" whose
// datagrams are all waiting before the loop starts.
struct RecvTest : ::testing::Test {
  sockaddr_in agent_addr{};
  sockaddr_in server_addr{};
  int server_fd = -1;
  int loop_result = -1;
  connection_t conn{};
  connection_t* saved = nullptr;

  void SetUp() override {
    std::memset(&agent_record, 0, sizeof agent_record);
    reset_world();
    set_default_server_params();
    reset_message_ring();
    reset_events();
    reset_termination();
    ASSERT_EQ(Init_events(), 0);
    server_fd = loopback_socket(&server_addr);
    conn.socket_fd = loopback_socket(&agent_addr);
    conn.server_addr = server_addr;
    saved = server_connection;
    server_connection = &conn;
  }
  void TearDown() override {
    const itimerval off = {};
    setitimer(ITIMER_REAL, &off, nullptr);
    Unblock_sig();
    signal(SIGALRM, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    server_connection = saved;
    close(conn.socket_fd);
    close(server_fd);
    set_default_server_params();
    reset_termination();
    reset_events();
  }

  void send_datagram(const std::string& text) {
    sendto(server_fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&agent_addr),
           sizeof agent_addr);
  }

  // Recv_msg, ended after 3 s at the latest; true when it ended by itself.
  bool run_loop() {
    std::atomic<bool> done{false};
    std::atomic<bool> timed_out{false};
    std::thread guard([&] {
      sigset_t all;
      sigfillset(&all);
      pthread_sigmask(SIG_BLOCK, &all, nullptr);
      for (int i = 0; i < 300 && !done; ++i) usleep(10000);
      if (done) return;
      timed_out = true;
      stop_flag = 1;
      send_datagram("(wake)");
    });
    loop_result = Recv_msg();
    done = true;
    guard.join();
    return !timed_out;
  }
};

TEST_F(RecvTest, QuietBuildWritesOnlyTheServerParamEcho) {
  const std::string params = recorded("(server_param ");
  const std::string player_param = recorded("(player_param ");
  ASSERT_FALSE(params.empty());
  ASSERT_FALSE(player_param.empty());
  log_capture log;
  send_datagram(params);
  send_datagram(player_param);
  send_datagram("(nonsense 1 2)");
  send_datagram("(hear 0 referee time_over)");
  ASSERT_TRUE(run_loop());
  EXPECT_EQ(stop_flag, 1);
  EXPECT_EQ(signals_blocked, 0);
  EXPECT_FALSE(alarm_blocked_now());

  const std::string text = log.text();
  const std::string echo = param_banner + params + "\n";
  if (!tracing) {
    EXPECT_EQ(text, echo);
    return;
  }
  // Each expected run of lines, in the order of the turns.
  const std::string runs[] = {
      recv_banner + params + "\n",
      "Update server parameters.\n" + echo,
      "End recv:---------------------------------------------------\nEnd of Recv_msg in (",
      recv_banner + player_param + "\n",
      "This type of messages currently skipped.\n",
      recv_banner + "(nonsense 1 2)\n!!! UNKNOWN MESSAGE TYPE !!!\n",
      recv_banner + "(hear 0 referee time_over)\n",
  };
  size_t at = 0;
  for (const auto& run : runs) {
    const size_t found = text.find(run, at);
    ASSERT_NE(found, std::string::npos) << run << "\n--- in ---\n" << text;
    at = found + run.size();
  }
}

TEST_F(RecvTest, FailedReceiveEndsTheLoopWithTheSignalsUnblocked) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const int socket_fd = conn.socket_fd;
  conn.socket_fd = pipe_fds[0];  // recvfrom on it fails at once
  log_capture log;
  Recv_msg();
  conn.socket_fd = socket_fd;
  close(pipe_fds[0]);
  close(pipe_fds[1]);
  EXPECT_EQ(stop_flag, 0);
  EXPECT_EQ(signals_blocked, 0);
  EXPECT_FALSE(alarm_blocked_now());
  const std::string text = log.text();
  if (tracing)
    EXPECT_NE(text.find("Error return from receive_message.\n"), std::string::npos) << text;
  else
    EXPECT_EQ(text, "");
}

// A stream that notes at each write whether SIGALRM, SIGTERM and SIGINT
// were held; unbuffered, so that each write happens inside the call that
// makes it.
struct held_stream {
  FILE* file = nullptr;
  std::string text;
  int unheld_writes = 0;

  static ssize_t write(void* cookie, const char* data, size_t size) {
    held_stream& self = *static_cast<held_stream*>(cookie);
    sigset_t mask;
    sigprocmask(SIG_BLOCK, nullptr, &mask);
    for (int signum : {SIGALRM, SIGTERM, SIGINT})
      if (sigismember(&mask, signum) != 1) {
        ++self.unheld_writes;
        break;
      }
    self.text.append(data, size);
    return static_cast<ssize_t>(size);
  }
  held_stream() {
    cookie_io_functions_t io = {};
    io.write = &held_stream::write;
    file = fopencookie(this, "w", io);
    std::setvbuf(file, nullptr, _IONBF, 0);
  }
  ~held_stream() { std::fclose(file); }
  held_stream(const held_stream&) = delete;
  held_stream& operator=(const held_stream&) = delete;
};

// The loop parses with the signals unblocked, and the end of a termination
// signal writes its report to the standard error stream and flushes the
// standard output: a line the parser writes to either is written with the
// signals held, so that the end never enters a stream in the middle of a
// write.
TEST_F(RecvTest, ParserLinesAreWrittenWithTheSignalsHeld) {
  held_stream out;
  held_stream err;
  send_datagram("(sense_body 2 (arm 1))");
  send_datagram("(see 3 ((x) 1 0))");
  send_datagram("(server_param 1 2)");
  send_datagram("(hear 0 referee time_over)");
  log_capture log;
  FILE* const saved_out = stdout;
  FILE* const saved_err = stderr;
  stdout = out.file;
  stderr = err.file;
  const bool ended = run_loop();
  stdout = saved_out;
  stderr = saved_err;
  ASSERT_TRUE(ended);
  EXPECT_NE(out.text.find("Illegal sense_body info:(arm 1"), std::string::npos) << out.text;
  EXPECT_NE(out.text.find("scan_visual_info: miss obj\n"), std::string::npos) << out.text;
  EXPECT_NE(err.text.find("Error reading server_param: readed "), std::string::npos)
      << err.text;
  EXPECT_EQ(out.unheld_writes, 0);
  EXPECT_EQ(err.unheld_writes, 0);
  EXPECT_FALSE(alarm_blocked_now());
}

struct LoopEndCase {
  const char* name;
  const char* last_datagram;
  int result;        // of Recv_msg
  bool fatal_line;   // the silence line on stderr and in the log
};
void PrintTo(const LoopEndCase& c, std::ostream* os) { *os << c.name; }

class RecvEnd : public RecvTest, public ::testing::WithParamInterface<LoopEndCase> {
  void TearDown() override {
    server_silence_ms = server_silence_limit_ms;
    RecvTest::TearDown();
  }
};

TEST_P(RecvEnd, LoopTellsANormalEndFromASilentServer) {
  const LoopEndCase& c = GetParam();
  server_silence_ms = 300;
  send_datagram("(sense_body 3 (view_mode high normal) (stamina 4000 1) (speed 0 0) "
                "(head_angle 0) (kick 0) (dash 0) (turn 0) (say 0) (turn_neck 0) (catch 0) "
                "(move 0) (change_view 0))");
  send_datagram(c.last_datagram);
  log_capture log;
  testing::internal::CaptureStderr();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(run_loop());
  const auto waited = std::chrono::steady_clock::now() - start;
  const std::string err = testing::internal::GetCapturedStderr();

  EXPECT_EQ(loop_result, c.result);
  EXPECT_EQ(signals_blocked, 0);
  EXPECT_FALSE(alarm_blocked_now());
  EXPECT_EQ(agent_record.current_time, 3);  // the game's datagrams were applied
  const std::string line = "FATAL ERROR: no datagram from the server for 0.3 s.\n";
  const std::string text = log.text();
  if (c.fatal_line) {
    EXPECT_EQ(err, line);
    EXPECT_EQ(stop_flag, 0);
    EXPECT_GE(waited, std::chrono::milliseconds(295));
    const size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << text;
    // The loop's own last line follows (a decision cycle may come between).
    if (tracing) {
      EXPECT_NE(text.find("Error return from receive_message.\n", at), std::string::npos) << text;
    }
  } else {
    EXPECT_EQ(err, "");
    EXPECT_EQ(stop_flag, 1);
    EXPECT_LT(waited, std::chrono::milliseconds(295));
    EXPECT_EQ(text.find("FATAL ERROR"), std::string::npos) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Recv, RecvEnd,
    ::testing::Values(
        LoopEndCase{"TimeOverEndsTheGame", "(hear 3 referee time_over)", 1, false},
        LoopEndCase{"SilenceAfterPlayEndsTheLoop", "(hear 3 referee play_on)", 0, true}),
    [](const ::testing::TestParamInfo<LoopEndCase>& info) { return info.param.name; });

std::string body_report(int t) {
  return "(sense_body " + std::to_string(t) +
         " (view_mode high normal) (stamina 4000 1) (speed 0 0) (head_angle 0) (kick 0) "
         "(dash 0) (turn 0) (say 0) (turn_neck 0) (catch 0) (move 0) (change_view 0))";
}

std::string see_at(int t) { return "(see " + std::to_string(t) + " ((f c) 20 0) ((b) 10 0))"; }

int stand_still() { return 0; }

bool timer_armed() {
  itimerval timer;
  getitimer(ITIMER_REAL, &timer);
  return timer.it_value.tv_sec != 0 || timer.it_value.tv_usec != 0;
}

// The loop with a world in which the decision cycles it starts can run:
// a formation, a behaviour that does nothing, no time known yet.
struct RecvCycleTest : RecvTest {
  void SetUp() override {
    RecvTest::SetUp();
    play_world({-10, -20}, 0);
    agent_record.current_time = 0;
    agent_record.last_tick_time = 0;
    field.time = -1;
    field.view_time = 0;
    field.playmode = PM_BEFORE_KICK_OFF;
    agent_record.behave = stand_still;
    agent_record.now_decide = 0;
  }
  // The cycles that ran leave the decision layer's counters behind.
  void TearDown() override {
    RecvTest::TearDown();
    reset_play();
    reset_world();
  }
};

// The see of cycle 6 and the report of cycle 7 read in one turn, after the
// cycle for 6 has run: the see re-arms the timer for its long pause and
// raises nothing (6 is not newer than that cycle). The report must still
// get its cycle a pause_after_sense later, not only after the long pause.
TEST_F(RecvCycleTest, ReportBehindASeeOfAnsweredCycleGetsItsCycle) {
  agent_record.current_time = 6;
  agent_record.last_tick_time = 6;
  field.time = field.view_time = 5;
  send_datagram(see_at(6));
  send_datagram(body_report(7));
  send_datagram("(hear 7 referee time_over)");
  ASSERT_TRUE(run_loop());
  EXPECT_EQ(field.view_time, 6);
  EXPECT_EQ(agent_record.current_time, 7);
  // Waits up to 250 ms, well inside the see's 300 ms.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
  while (agent_record.last_tick_time != 7 && std::chrono::steady_clock::now() < end) usleep(2000);
  EXPECT_EQ(agent_record.last_tick_time, 7);
}

struct BoundedTimeCase {
  const char* name;
  std::vector<std::string> datagrams;  // then time_over
  int current_time;   // after the loop
  int view_time;
  const char* warning;  // the log line of a dropped datagram, or none
  bool timer_armed;
};
void PrintTo(const BoundedTimeCase& c, std::ostream* os) { *os << c.name; }

class RecvBoundedTime : public RecvCycleTest,
                        public ::testing::WithParamInterface<BoundedTimeCase> {};

// A see or body report with a negative time, a time beyond any game
// (above ten million cycles), or more than 100 cycles past the last body
// report taken (before the first: any time of a game), is dropped before it
// sets any time, arms the timer or starts a cycle; a body report that
// follows such a dropped one at its time or the next is taken.
TEST_P(RecvBoundedTime, OutOfRangeTimesAreDropped) {
  const BoundedTimeCase& c = GetParam();
  for (const std::string& d : c.datagrams) send_datagram(d);
  send_datagram("(hear " + std::to_string(c.current_time) + " referee time_over)");
  log_capture log;
  ASSERT_TRUE(run_loop());
  EXPECT_EQ(agent_record.current_time, c.current_time);
  EXPECT_EQ(field.view_time, c.view_time);
  EXPECT_EQ(timer_armed(), c.timer_armed);
  const std::string text = log.text();
  if (c.warning) EXPECT_NE(text.find(c.warning), std::string::npos) << text;
  else EXPECT_EQ(text.find("WARNING> Recv_msg"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Recv, RecvBoundedTime,
    ::testing::Values(
        BoundedTimeCase{"NegativeSeeFirst", {see_at(-1)}, 0, 0,
                        "WARNING> Recv_msg: see time -1 out of range (body time 0), dropped.\n",
                        false},
        BoundedTimeCase{"NegativeBodyReportFirst", {body_report(-1)}, 0, 0,
                        "WARNING> Recv_msg: sense_body time -1 out of range (body time 0), "
                        "dropped.\n",
                        false},
        // A rejoining player meets a game long under way.
        BoundedTimeCase{"SeeBeforeAnyBodyReportAnyTime", {see_at(3000)}, 0, 3000, nullptr, true},
        BoundedTimeCase{"FirstBodyReportAnyTime", {body_report(5000)}, 5000, 0, nullptr, true},
        // Nothing before it bounds the first time; its later sums would
        // overflow.
        BoundedTimeCase{"FirstBodyReportBeyondAnyGame", {body_report(2147483647)}, 0, 0,
                        "WARNING> Recv_msg: sense_body time 2147483647 out of range (body time "
                        "0), dropped.\n",
                        false},
        BoundedTimeCase{"SeeBeforeAnyBodyReportBeyondAnyGame", {see_at(10000001)}, 0, 0,
                        "WARNING> Recv_msg: see time 10000001 out of range (body time 0), "
                        "dropped.\n",
                        false},
        BoundedTimeCase{"FirstBodyReportAtTheLastTimeOfAnyGame", {body_report(10000000)},
                        10000000, 0, nullptr, true},
        BoundedTimeCase{"BodyReportsUpToTheLastTimeOfAnyGame",
                        {body_report(9999950), body_report(10000001), body_report(10000000)},
                        10000000, 0,
                        "WARNING> Recv_msg: sense_body time 10000001 out of range (body time "
                        "9999950), dropped.\n",
                        true},
        // The corrupted see would have stopped the next one.
        BoundedTimeCase{"SeeFarAheadThenASoundOne", {body_report(10), see_at(111), see_at(11)},
                        10, 11,
                        "WARNING> Recv_msg: see time 111 out of range (body time 10), "
                        "dropped.\n",
                        true},
        BoundedTimeCase{"SeeAtTheBound", {body_report(10), see_at(110)}, 10, 110, nullptr, true},
        BoundedTimeCase{"BodyReportFarAhead", {body_report(10), body_report(111)}, 10, 0,
                        "WARNING> Recv_msg: sense_body time 111 out of range (body time 10), "
                        "dropped.\n",
                        true},
        BoundedTimeCase{"BodyReportAtTheBound", {body_report(10), body_report(110)}, 110, 0,
                        nullptr, true},
        // After a real gap the server's clock is far ahead: the report that
        // follows a dropped one at its time or the next is taken, and the
        // agent goes on from there.
        BoundedTimeCase{"FarThenTheNextStepTaken", {body_report(10), body_report(200),
                        body_report(201)}, 201, 0,
                        "WARNING> Recv_msg: sense_body time 200 out of range (body time 10), "
                        "dropped.\n",
                        true},
        BoundedTimeCase{"FarThenTheSameTimeTaken", {body_report(10), body_report(200),
                        body_report(200)}, 200, 0,
                        "WARNING> Recv_msg: sense_body time 200 out of range (body time 10), "
                        "dropped.\n",
                        true},
        BoundedTimeCase{"FarThenAStepBeyondDropped", {body_report(10), body_report(200),
                        body_report(202)}, 10, 0,
                        "WARNING> Recv_msg: sense_body time 202 out of range (body time 10), "
                        "dropped.\n",
                        true},
        BoundedTimeCase{"FarThenAStepBehindDropped", {body_report(10), body_report(200),
                        body_report(199)}, 10, 0,
                        "WARNING> Recv_msg: sense_body time 199 out of range (body time 10), "
                        "dropped.\n",
                        true},
        // Each dropped report is the one the next is measured against.
        BoundedTimeCase{"TwoFarThenOneAgreeingWithTheSecond", {body_report(10),
                        body_report(200), body_report(300), body_report(301)}, 301, 0,
                        "WARNING> Recv_msg: sense_body time 300 out of range (body time 10), "
                        "dropped.\n",
                        true},
        // Only the next body report can agree.
        BoundedTimeCase{"FarThenANearOneThenTheFarOnesNext", {body_report(10),
                        body_report(200), body_report(11), body_report(201)}, 11, 0,
                        "WARNING> Recv_msg: sense_body time 201 out of range (body time 11), "
                        "dropped.\n",
                        true},
        BoundedTimeCase{"BeyondAnyGameNeverAgrees", {body_report(10), body_report(10000001),
                        body_report(10000002)}, 10, 0,
                        "WARNING> Recv_msg: sense_body time 10000002 out of range (body time "
                        "10), dropped.\n",
                        true},
        // A see is measured against the last report taken, not a dropped
        // one; once the gap's report is taken its sees are applied.
        BoundedTimeCase{"SeeOfADroppedReportDropped", {body_report(10), body_report(200),
                        see_at(200)}, 10, 0,
                        "WARNING> Recv_msg: see time 200 out of range (body time 10), "
                        "dropped.\n",
                        true},
        BoundedTimeCase{"SeeAfterTheGapsReportApplied", {body_report(10), body_report(200),
                        see_at(200), body_report(201), see_at(201)}, 201, 201,
                        "WARNING> Recv_msg: see time 200 out of range (body time 10), "
                        "dropped.\n",
                        true}),
    [](const ::testing::TestParamInfo<BoundedTimeCase>& info) { return info.param.name; });

}  // namespace
