#include "link/connection.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/time.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ostream>
#include <string>
#include <thread>

#include "runtime/agent_record.h"
#include "runtime/log_capture.h"
#include "runtime/server_params.h"
#include "world/field.h"

namespace {

// A UDP socket on the loopback address given, standing in for the server
// (or for a stranger on another loopback address).
struct peer {
  int fd = -1;
  sockaddr_in addr = {};

  // Binding to port 0 lets the kernel pick a free port, so several peers can exist at once.
  // getsockname then overwrites addr with the port chosen, which is what port() reports.
  explicit peer(const char* ip = "127.0.0.1") {
    fd = socket(AF_INET, SOCK_DGRAM, 0);
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = inet_addr(ip);
    addr.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  }
  ~peer() { close(fd); }
  peer(const peer&) = delete;
  peer& operator=(const peer&) = delete;

  unsigned port() const { return ntohs(addr.sin_port); }

  void send_to(const sockaddr_in& to, const std::string& text) const {
    sendto(fd, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }

  // The next datagram, or "<none>" after 1 s; the sender's address in from.
  std::string receive(sockaddr_in* from = nullptr) const {
    pollfd pfd = {fd, POLLIN, 0};
    if (poll(&pfd, 1, 1000) != 1) return "<none>";
    char buffer[9000];
    sockaddr_in source = {};
    socklen_t len = sizeof source;
    ssize_t n = recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&source), &len);
    if (from) *from = source;
    return n < 0 ? "<error>" : std::string(buffer, static_cast<size_t>(n));
  }
};

// The agent side's own address, as the server sees it.
sockaddr_in local_address(const connection_t& conn) {
  // The port comes from getsockname, but the address is replaced, since a socket bound to no
  // particular address reports 0.0.0.0. Callers use this before the agent has sent anything, so
  // the opened socket must already have a port.
  sockaddr_in own = {};
  socklen_t len = sizeof own;
  getsockname(conn.socket_fd, reinterpret_cast<sockaddr*>(&own), &len);
  own.sin_addr.s_addr = inet_addr("127.0.0.1");
  return own;
}

TEST(Connection, OpenSendsToTheServerAddress) {
  peer server;
  connection_t conn = open_blocking_connection("127.0.0.1", server.port());
  ASSERT_GE(conn.socket_fd, 0);
  EXPECT_EQ(send_message(conn, "(dash 100.00)"), 1);
  EXPECT_EQ(server.receive(), "(dash 100.00)");
  close(conn.socket_fd);
}

TEST(Connection, LocalhostResolvesByName) {
  peer server;
  connection_t conn = open_blocking_connection("localhost", server.port());
  ASSERT_GE(conn.socket_fd, 0);
  EXPECT_EQ(conn.server_addr.sin_addr.s_addr, inet_addr("127.0.0.1"));
  close(conn.socket_fd);
}

TEST(Connection, UnknownHostGivesNoSocket) {
  connection_t conn = open_blocking_connection("no-such-host.invalid", 6000);
  EXPECT_EQ(conn.socket_fd, -1);
}

TEST(Connection, ReceiveFollowsTheServerPortAndDropsStrangers) {
  peer server;
  peer stranger("127.0.0.2");
  peer server_player_port;  // the server answers from a port of its own
  connection_t conn = open_blocking_connection("127.0.0.1", server.port());
  ASSERT_GE(conn.socket_fd, 0);
  const sockaddr_in agent = local_address(conn);

  // The stranger's datagram is queued first, so a single receive_message has to drop it and go on.
  // The stranger differs in IP address, the second server socket only in port: the address decides
  // who is heard.
  stranger.send_to(agent, "(see 0 stranger)");
  server_player_port.send_to(agent, "(sense_body 0)");
  char buffer[8192];
  ASSERT_EQ(receive_message(&conn, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "(sense_body 0)");
  EXPECT_EQ(ntohs(conn.server_addr.sin_port), server_player_port.port());

  // The next command goes to the port the server answered from.
  send_message(conn, "(turn 10.00)");
  EXPECT_EQ(server_player_port.receive(), "(turn 10.00)");
  close(conn.socket_fd);
}

TEST(Connection, LongDatagramIsCutToTheBuffer) {
  peer server;
  connection_t conn = open_blocking_connection("127.0.0.1", server.port());
  ASSERT_GE(conn.socket_fd, 0);
  // The datagram is as long as the buffer, so one byte has to give way to the terminating NUL:
  // 8192 characters sent, 8191 kept, and the call still reports success.
  server.send_to(local_address(conn), std::string(8192, 'x'));
  char buffer[8192];
  ASSERT_EQ(receive_message(&conn, buffer, sizeof buffer), 1);
  EXPECT_EQ(std::string(buffer).size(), 8191u);
  close(conn.socket_fd);
}

TEST(Connection, CloseSaysByeOnce) {
  peer server;
  connection_t conn = open_blocking_connection("127.0.0.1", server.port());
  ASSERT_GE(conn.socket_fd, 0);
  close_connection(conn);
  EXPECT_EQ(server.receive(), "(bye)");
  EXPECT_EQ(conn.socket_fd, -1);
  // The first call left socket_fd at -1, which marks the connection as closed; the repeated call
  // must send nothing, and receive waits its full second to show that.
  close_connection(conn);
  EXPECT_EQ(server.receive(), "<none>");
}

// Expected outcome of one reply. Side is 1 for l, 2 for r and 0 for a reply that is not accepted;
// unum -1 and playmode_code 21 stand where none was taken from the reply.
struct JoinCase {
  const char* reply;
  int side;
  int unum;
  int playmode_code;
};

// The reply is queued before the request goes out, so the join reads it
// at once; the request itself is checked on the server side.
init_reply join_with(const char* reply, bool reconnect, int goalie, std::string* request) {
  peer server;
  connection_t conn = open_blocking_connection("127.0.0.1", server.port());
  server.send_to(local_address(conn), reply);
  init_reply result = reconnect ? send_reconnect(conn, "Red", 5)
                                : send_init(conn, "Red", 7.0, goalie);
  *request = server.receive();
  // The handshake does not move the stored connection to the reply's port.
  EXPECT_EQ(ntohs(conn.server_addr.sin_port), server.port());
  close(conn.socket_fd);
  return result;
}

TEST(Join, InitRepliesAreAcceptedOnlyWhenComplete) {
  const JoinCase cases[] = {
      {"(init r 7 before_kick_off)", 2, 7, 0},
      {"(init l 11 play_on)", 1, 11, 1},
      {"(init l 1 kick_off_l)", 1, 1, 3},
      {"(error no_more_team_or_player_or_goalie)", 0, -1, 21},
      {"(init x 7 play_on)", 0, 7, 1},
      {"(init l 12 play_on)", 0, 12, 1},
      {"(init l 0 play_on)", 0, 0, 1},
      {"(init l 7)", 0, -1, 21},
  };
  for (const JoinCase& c : cases) {
    std::string request;
    const init_reply r = join_with(c.reply, false, 0, &request);
    EXPECT_EQ(request, "(init Red (version 7.000))") << c.reply;
    EXPECT_EQ(r.side, c.side) << c.reply;
    EXPECT_EQ(r.unum, c.unum) << c.reply;
    EXPECT_EQ(r.playmode_code, c.playmode_code) << c.reply;
  }
}

// Another first word is no reply at all: the join does not take it (it
// waits on), and read as one it is refused.
TEST(Join, ReplyWordIsExact) {
  const init_reply r = read_init_reply("(initial l 7 play_on)");
  EXPECT_EQ(r.side, 0);
  EXPECT_EQ(r.unum, -1);
  EXPECT_EQ(r.playmode_code, 21);
  EXPECT_EQ(read_reconnect_reply("(reconnecting l play_on)").side, 0);
}

TEST(Join, GoalieAsksForTheGoalieRole) {
  std::string request;
  const init_reply r = join_with("(init l 1 before_kick_off)", false, 1, &request);
  EXPECT_EQ(request, "(init Red (version 7.000) (goalie))");
  EXPECT_EQ(r.side, 1);
  EXPECT_STREQ(r.playmode_text, "before_kick_off");
}

TEST(Join, ReconnectRepliesGiveSideAndPlayMode) {
  // A reconnect reply carries no uniform number, since the request already names it, here 5. The
  // init reply in the table is refused although it is well formed, because it answers the other
  // request.
  const JoinCase cases[] = {
      {"(reconnect l play_on)", 1, -1, 1},
      {"(reconnect r goal_kick_r)", 2, -1, 16},
      {"(reconnect x play_on)", 0, -1, 1},
      {"(reconnect l)", 0, -1, 21},
      {"(init l 5 play_on)", 0, -1, 21},
      {"(error reconnect)", 0, -1, 21},
  };
  for (const JoinCase& c : cases) {
    std::string request;
    const init_reply r = join_with(c.reply, true, 0, &request);
    EXPECT_EQ(request, "(reconnect Red 5)") << c.reply;
    EXPECT_EQ(r.side, c.side) << c.reply;
    EXPECT_EQ(r.playmode_code, c.playmode_code) << c.reply;
  }
}

// While the join waits, the server may already be sending the datagrams
// of a first player whose reply was lost (its body reports every cycle,
// from a port of its own): only an answer to the request ends the wait.
struct JoinWaitCase {
  const char* name;
  bool reconnect;
  const char* reply;
  int side;
};
void PrintTo(const JoinWaitCase& c, std::ostream* os) { *os << c.name; }

class JoinWait : public ::testing::TestWithParam<JoinWaitCase> {};

TEST_P(JoinWait, OnlyAnAnswerToTheRequestEndsTheWait) {
  const JoinWaitCase& c = GetParam();
  peer server;
  peer first_player;
  connection_t conn = open_blocking_connection("127.0.0.1", server.port());
  const sockaddr_in agent = local_address(conn);
  first_player.send_to(agent, "(server_param 1 2)");
  first_player.send_to(agent, "(sense_body 0 (view_mode high normal) (stamina 4000 1))");
  first_player.send_to(agent, "(see 0 ((b) 5 0))");
  server.send_to(agent, c.reply);
  const auto start = std::chrono::steady_clock::now();
  const init_reply r = c.reconnect ? send_reconnect(conn, "Red", 5) : send_init(conn, "Red", 7.0, 0);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.side, c.side);
  if (!c.reconnect && c.side != 0) {
    EXPECT_EQ(r.unum, 7);
  }
  EXPECT_EQ(ntohs(r.port), server.port());
  // Answered at the first attempt: one request, no wait for another.
  EXPECT_LT(waited, std::chrono::milliseconds(900));
  EXPECT_NE(server.receive(), "<none>");
  close(conn.socket_fd);
}

INSTANTIATE_TEST_SUITE_P(
    Join, JoinWait,
    ::testing::Values(
        JoinWaitCase{"InitReplyBehindAFirstPlayersDatagrams", false,
                     "(init r 7 before_kick_off)", 2},
        JoinWaitCase{"ReconnectReplyBehindThem", true, "(reconnect l play_on)", 1},
        JoinWaitCase{"RefusalBehindThemEndsTheJoin", false,
                     "(error no_more_team_or_player_or_goalie)", 0}),
    [](const ::testing::TestParamInfo<JoinWaitCase>& info) { return info.param.name; });

TEST(Join, RepliesFromStrangersAreIgnored) {
  peer server;
  peer stranger("127.0.0.2");
  connection_t conn = open_blocking_connection("127.0.0.1", server.port());
  // Queued ahead of the real reply: a join that took the first datagram it found would return side
  // 1 and number 3.
  stranger.send_to(local_address(conn), "(init l 3 play_on)");
  server.send_to(local_address(conn), "(init r 7 before_kick_off)");
  const init_reply r = send_init(conn, "Red", 7.0, 0);
  EXPECT_EQ(r.side, 2);
  EXPECT_EQ(r.unum, 7);
  close(conn.socket_fd);
}

// After a join request that had to be repeated, the server may field a
// second player for the same agent: its reply and everything else for it
// come from a port of its own. The agent keeps the player whose reply it
// accepted.
struct SecondPlayerCase {
  const char* name;
  bool reconnect;
  const char* second_port_sends;  // after the accepted reply
  int times;                      // so many times
  bool from_join_port;            // it comes from the port the request went to
  bool told_to_leave;             // that port gets one "(bye)"
};
void PrintTo(const SecondPlayerCase& c, std::ostream* os) { *os << c.name; }

// init_connection takes its input from global records and leaves its result in them, so the
// fixture saves them before the test and restores them afterwards.
class SecondPlayer : public ::testing::TestWithParam<SecondPlayerCase> {
 protected:
  void SetUp() override {
    saved_link = server_link;
    saved_agent = agent_record;
    saved_playmode = field.playmode;
  }
  void TearDown() override {
    // The socket has to be closed before the next line overwrites server_link, or its descriptor
    // would be lost.
    if (server_link.connection.socket_fd >= 0) close(server_link.connection.socket_fd);
    server_link = saved_link;
    server_connection = &server_link.connection;
    agent_record = saved_agent;
    field.playmode = saved_playmode;
    reconnect_mode = 0;
  }
  server_link_t saved_link = {};
  agent_record_t saved_agent = {};
  int saved_playmode = 0;
};

TEST_P(SecondPlayer, OnlyTheAcceptedRepliesPortIsHeardAndCommanded) {
  const SecondPlayerCase& c = GetParam();
  peer join_port;  // where the request goes
  peer player;     // the port of the accepted reply
  peer second;     // the port of the second player
  std::snprintf(server_link.server_host, sizeof server_link.server_host, "127.0.0.1");
  server_link.server_port = static_cast<std::uint16_t>(join_port.port());
  std::snprintf(agent_record.team_name, sizeof agent_record.team_name, "Red");
  agent_record.goalie = 0;
  agent_record.unum = 5;
  reconnect_mode = c.reconnect ? 1 : 0;

  std::thread server([&] {
    sockaddr_in agent = {};
    if (join_port.receive(&agent) == "<none>") return;
    player.send_to(agent, c.reconnect ? "(reconnect l play_on)" : "(init l 7 before_kick_off)");
    for (int i = 0; i < c.times; ++i)
      (c.from_join_port ? join_port : second).send_to(agent, c.second_port_sends);
    player.send_to(agent, "(sense_body 0)");
  });
  testing::internal::CaptureStderr();
  const int joined = init_connection();
  testing::internal::GetCapturedStderr();
  server.join();
  ASSERT_EQ(joined, 0);
  connection_t& conn = server_link.connection;
  EXPECT_EQ(ntohs(conn.server_addr.sin_port), player.port()) << "before the first datagram";

  char buffer[8192];
  ASSERT_EQ(receive_message(&conn, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "(sense_body 0)");
  EXPECT_EQ(ntohs(conn.server_addr.sin_port), player.port());
  const peer& other = c.from_join_port ? join_port : second;
  EXPECT_EQ(other.receive(), c.told_to_leave ? "(bye)" : "<none>");
  if (c.told_to_leave) {
    EXPECT_EQ(other.receive(), "<none>") << "told once";
  }
  // The own player hears its commands and was never told to leave.
  send_message(conn, "(turn 10.00)");
  EXPECT_EQ(player.receive(), "(turn 10.00)");
}

INSTANTIATE_TEST_SUITE_P(
    Join, SecondPlayer,
    ::testing::Values(
        SecondPlayerCase{"InitReplyOfASecondPlayerIsSentAway", false,
                         "(init l 8 before_kick_off)", 1, false, true},
        // A player whose reply was lost speaks first with its body reports
        // and sees.
        SecondPlayerCase{"SeeOfASecondPlayerIsNotHeard", false, "(see 0 ((b) 5 0))", 1, false,
                         true},
        SecondPlayerCase{"SecondPlayerIsToldOnce", false, "(sense_body 0)", 3, false, true},
        SecondPlayerCase{"JoinPortIsNoPlayer", false, "(error unknown_command)", 1, true,
                         false},
        SecondPlayerCase{"ReconnectedPlayerSendsASecondPlayerAway", true, "(init r 8 play_on)",
                         1, false, true}),
    [](const ::testing::TestParamInfo<SecondPlayerCase>& info) { return info.param.name; });

// What happens on the agent's socket while receive_message waits for the
// server; each case runs against a bound of 300 ms.
enum class meanwhile { nothing, strangers_every_20_ms, signals_every_20_ms, server_at_200_ms };

struct SilenceCase {
  const char* name;
  meanwhile events;
  int result;
};
void PrintTo(const SilenceCase& c, std::ostream* os) { *os << c.name; }

class Silence : public ::testing::TestWithParam<SilenceCase> {
 protected:
  void SetUp() override { server_silence_ms = 300; }
  void TearDown() override { server_silence_ms = server_silence_limit_ms; }
};

// Changed inside a signal handler and read by the test, hence atomic.
std::atomic<int> alarms{0};
void count_alarm(int) { ++alarms; }

TEST_P(Silence, BoundIsCountedFromTheCallAndOnlyTheServerEndsIt) {
  const SilenceCase& c = GetParam();
  peer server;
  peer stranger("127.0.0.2");
  connection_t conn = open_blocking_connection("127.0.0.1", server.port());
  ASSERT_GE(conn.socket_fd, 0);
  const sockaddr_in agent = local_address(conn);

  // The agent's own handler is installed the same way (SA_RESTART).
  struct sigaction action = {}, saved = {};
  action.sa_handler = count_alarm;
  action.sa_flags = SA_RESTART;
  sigaction(SIGALRM, &action, &saved);
  alarms = 0;
  if (c.events == meanwhile::signals_every_20_ms) {
    // Interval and first delay are both 20000 microseconds, which gives about 15 alarms in the 300
    // ms wait; the test asks for at least 5.
    const itimerval every = {{0, 20000}, {0, 20000}};
    setitimer(ITIMER_REAL, &every, nullptr);
  }
  std::atomic<bool> done{false};
  std::thread feeder([&] {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);  // the alarms go to the waiting thread
    // ms counts passes of 20 ms, so 200 is hit exactly once, on the eleventh pass after ten
    // sleeps. The limit of 2000 lies far beyond the bound under test.
    for (int ms = 0; !done && ms < 2000; ms += 20) {
      if (c.events == meanwhile::strangers_every_20_ms) stranger.send_to(agent, "(sense_body 1)");
      if (c.events == meanwhile::server_at_200_ms && ms == 200) server.send_to(agent, "(see 2)");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (done) return;
    // A wait that the bound did not end is woken, so that it fails
    // instead of hanging.
    const itimerval stop = {};
    setitimer(ITIMER_REAL, &stop, nullptr);
    server.send_to(agent, "(wake)");
  });

  log_capture log;
  // Filled beforehand, so that an empty string after a timeout proves the buffer was cleared.
  char buffer[8192] = "old";
  testing::internal::CaptureStderr();
  const auto start = std::chrono::steady_clock::now();
  const int result = receive_message(&conn, buffer, sizeof buffer);
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start).count();
  const std::string err = testing::internal::GetCapturedStderr();
  // Set before the join, or the feeder would go on to its 2000 ms limit.
  done = true;
  feeder.join();
  const itimerval off = {};
  // The timer stops before the old handler returns, because a SIGALRM under the default action
  // would end the process.
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &saved, nullptr);

  EXPECT_EQ(result, c.result);
  const std::string line = "FATAL ERROR: no datagram from the server for 0.3 s.\n";
  if (c.result == 0) {
    // If a stranger or an alarm restarted the count, the wait would go on until the feeder stops
    // after about 2000 ms, far past 600. The lower limit of 295 leaves room for rounding.
    EXPECT_GE(waited, 295);
    EXPECT_LT(waited, 600);
    EXPECT_EQ(err, line);
    EXPECT_EQ(log.text(), line);  // both builds
    EXPECT_STREQ(buffer, "");
    // a stranger's datagram moves nothing
    EXPECT_EQ(ntohs(conn.server_addr.sin_port), server.port());
  } else {
    // The server sends after about 200 ms, but the feeder starts before the clock does, so the
    // measured wait may be shorter.
    EXPECT_GE(waited, 150);
    EXPECT_STREQ(buffer, "(see 2)");
    EXPECT_EQ(err, "");
    EXPECT_EQ(log.text(), "");
  }
  if (c.events == meanwhile::signals_every_20_ms) {
    EXPECT_GE(alarms, 5);
  }
  close(conn.socket_fd);
}

INSTANTIATE_TEST_SUITE_P(
    Connection, Silence,
    ::testing::Values(SilenceCase{"NothingArrives", meanwhile::nothing, 0},
                      SilenceCase{"OnlyStrangersSend", meanwhile::strangers_every_20_ms, 0},
                      SilenceCase{"DecisionCyclesInterrupt", meanwhile::signals_every_20_ms, 0},
                      SilenceCase{"ServerSendsWithinTheBound", meanwhile::server_at_200_ms, 1}),
    [](const ::testing::TestParamInfo<SilenceCase>& info) { return info.param.name; });

TEST(Connection, UnreadableSocketFailsAtOnceInsteadOfWaiting) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  connection_t conn = {};
  // The read end of a pipe is a valid descriptor but no socket, so recvfrom fails on it at once.
  // The write end stays open and nothing is written, so the pipe neither becomes readable nor
  // reports a hang-up.
  conn.socket_fd = pipe_fds[0];
  char buffer[64];
  testing::internal::CaptureStderr();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(receive_message(&conn, buffer, sizeof buffer), 0);
  const auto waited = std::chrono::steady_clock::now() - start;
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_LT(waited, std::chrono::seconds(1));
  EXPECT_EQ(err.rfind("FATAL ERROR: recvfrom: [", 0), 0u) << err;
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

}  // namespace
