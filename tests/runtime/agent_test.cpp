/*
 * Checks how timing records accumulate and print, what the post-game report writes and shuts down,
 * and what state a player starts with. The timing tests build intervals by hand and feed them
 * through the same helper that the report test uses for its decision times. The report test binds
 * a local UDP socket, fills the global agent record, runs the report and then looks at stderr, the
 * log file, the socket, the signal mask and the timer. The record, the link, the log stream and
 * the signal mask are process-wide, so each test that changes them sets its own values first.
 */
#include "runtime/agent.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "link/connection.h"
#include "runtime/events.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/field.h"

namespace {

// One measured interval, as time_stat_start and time_stat_stop leave it.
void add_interval(time_stat* stat, timeval start, timeval stop) {
  // Setting both marks by hand gives exact microsecond lengths with no dependence on the clock.
  // The reset afterwards clears the marks but keeps the accumulated count, which is why a second
  // call on the same record yields a count of 2.
  stat->start = start;
  stat->stop = stop;
  stat->started = 1;
  stat->stopped = 1;
  time_stat_add(stat);
  time_stat_reset(stat);
}

// The capture must not be nested: the test library allows one stderr capture at a time, so this
// can't be called while a test is already capturing.
std::string printed(const time_stat& stat) {
  testing::internal::CaptureStderr();
  print_time_stat(&stat);
  return testing::internal::GetCapturedStderr();
}

// The lengths are 100 and 300 microseconds, so the mean is 200 and the variance is (100² + 100²) /
// 2 = 10000, divided by the count and not by count minus one. Its root, 100 microseconds, prints
// as 0.10 because the output is in milliseconds.
TEST(TimeStat, TwoIntervalsGiveMinAvgMaxAndDeviation) {
  time_stat stat;
  time_stat_init(&stat);
  add_interval(&stat, {50, 1000}, {50, 1100});
  add_interval(&stat, {51, 2000}, {51, 2300});
  EXPECT_EQ(stat.count, 2);
  EXPECT_DOUBLE_EQ(stat.variance, 10000.0);
  EXPECT_EQ(stat.started, 0);
  EXPECT_EQ(stat.stopped, 0);
  EXPECT_EQ(printed(stat), "  0.10 /  0.20 /  0.30 /  0.10 /     2\n");
}

TEST(TimeStat, EmptyRecordPrintsZeros) {
  time_stat stat;
  // Stale values put in before the init show that it really clears the record.
  stat.count = 99;
  stat.max = 5;
  time_stat_init(&stat);
  EXPECT_EQ(printed(stat), "  0.00 /  0.00 /  0.00 /  0.00 /     0\n");
  testing::internal::CaptureStderr();
  print_time_stat(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The interval truly lasts 1000 microseconds, but the microsecond fields alone differ by 500 -
// 999500 = -999000. It leaves the count at 0, and the following interval of 300 sets both min and
// max, so nothing of the dropped one lingers.
TEST(TimeStat, IntervalAcrossASecondIsDropped) {
  time_stat stat;
  time_stat_init(&stat);
  add_interval(&stat, {50, 999500}, {51, 500});
  EXPECT_EQ(stat.count, 0);
  add_interval(&stat, {52, 100}, {52, 400});
  EXPECT_EQ(stat.count, 1);
  EXPECT_DOUBLE_EQ(stat.min, 300.0);
  EXPECT_DOUBLE_EQ(stat.max, 300.0);
}

TEST(TimeStat, StartAndStopNeedBothMarks) {
  time_stat stat;
  time_stat_init(&stat);
  stat.start = {50, 100};
  stat.stop = {50, 400};
  stat.started = 1;  // never stopped
  time_stat_add(&stat);
  EXPECT_EQ(stat.count, 0);
}

// A file that can't be opened gives an empty string, which then shows up as a mismatch in the
// comparison.
std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// With a null new set, sigprocmask changes nothing and just reports the current mask; the
// SIG_BLOCK argument is then ignored.
bool blocked(int signum) {
  sigset_t now;
  sigprocmask(SIG_BLOCK, nullptr, &now);
  return sigismember(&now, signum) == 1;
}

TEST(Report, WritesTheStatisticsToStderrAndTheLogOnce) {
  // The server end that must hear "(bye)".
  const int server = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = inet_addr("127.0.0.1");
  // The port is still zero here, so the system picks a free one; getsockname reads it back in
  // network byte order for the client to connect to.
  bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len);
  server_link.connection = open_blocking_connection("127.0.0.1", ntohs(addr.sin_port));
  server_connection = &server_link.connection;

  // Zeroing the whole record first is what makes the NotInTime row and the two unused timing rows
  // come out as zeros.
  agent_record = agent_record_t{};
  std::snprintf(agent_record.player_name, sizeof agent_record.player_name, "%s", "Gideon");
  agent_record.unum = 7;
  agent_record.stamina = 3500.5;
  agent_record.effort = 0.9;
  agent_record.recovery = 1.0;
  agent_record.all_sends = 12;
  agent_record.faults = 1;
  agent_record.stop_time = 2;
  agent_record.miss_time_for_stat = 3;
  // Distinct counts show the order the report prints them in.
  unsigned* sent = agent_record.Sended.count;
  sent[CNT_KICK] = 1, sent[CNT_DASH] = 2, sent[CNT_TURN] = 3, sent[CNT_TURN_NECK] = 4;
  sent[CNT_CATCH] = 5, sent[CNT_MOVE] = 6, sent[CNT_SAY] = 7, sent[CNT_CHANGE_VIEW] = 8;
  // A count of 210 tells the two outputs apart: stderr prints the number, while the log prints ERR
  // in its place.
  agent_record.Accepted.count[CNT_DASH] = 210;
  add_interval(&agent_record.decide_with_ball, {50, 1000}, {50, 1100});
  add_interval(&agent_record.decide_with_ball, {51, 2000}, {51, 2300});
  set_default_server_params();
  agent_record.pause_after_sense = 60000;

  // mkstemp writes the chosen name into this array, so it has to be writable and can't be a
  // pointer to a literal.
  char path[] = "/tmp/agent_report_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  // The report closes this stream itself, as the null log_stream() afterwards shows, so the test
  // doesn't close it.
  set_log_file(std::fopen(path, "a"));

  reset_termination();
  testing::internal::CaptureStderr();
  EXPECT_EQ(print_post_game_stat(), 0);
  EXPECT_EQ(print_post_game_stat(), 0);  // a second call writes nothing
  const std::string err = testing::internal::GetCapturedStderr();

  // The counts 1 to 8 appear here in rising order, with the view changes last.
  EXPECT_EQ(err,
            "Gideon (#7) termination ok.\n"
            "Stamina = 3500.50, effort = 0.9000 and possible recovery = 1.0000.\n"
            "All sends 12, faults 1, stop time 2 and miss time for stat 3.\n"
            "Sended   : kick=   1  dash=   2  turn=   3  neck=   4  catch=   5  move=   6  say=   7 changes=   8\n"
            "Accepted : kick=   0  dash= 210  turn=   0  neck=   0  catch=   0  move=   0  say=   0 changes=   0\n"
            "NotInTime: kick=   0  dash=   0  turn=   0  neck=   0  catch=   0  move=   0  say=   0 changes=   0\n"
            "Time usage statistic: min / avg / max / dev / num, times in ms.\n"
            "Decide with ball:  0.10 /  0.20 /  0.30 /  0.10 /     2\n"
            "Decide free     :  0.00 /  0.00 /  0.00 /  0.00 /     0\n"
            "See  processing :  0.00 /  0.00 /  0.00 /  0.00 /     0\n");
  // The log puts change between catch and move, so the same counts read 5, 8, 6, 7. It also shows
  // the effort with two decimals instead of four, and the pause of 60000 microseconds as 60 ms.
  EXPECT_EQ(read_file(path),
            "<<<<<<<<<<<<<< POST GAME STAT >>>>>>>>>>>>>>>>>>\n"
            "Params: simstep=100 ms, pause_after_sense=60 ms, kickable= 1.10\n"
            "Player Gideon terminated. Stamina = 3500.50, effort =  0.90 and possible recovery = 1.00\n"
            "All sends: 12 faults: 1 stop time: 2 miss time for stat:3\n"
            "Sended commands    : kick=1 dash=2 turn=3 turn_neck=4 catch=5 change=8 move=6 say=7\n"
            "Accepted commands  : kick=0 dash=ERR turn=0 turn_neck=0 catch=0 change=0 move=0 say=0\n"
            "NotInTime commands : kick=0 dash=0 turn=0 turn_neck=0 catch=0 change=0 move=0 say=0\n"
            "Time usage statistic: min / avg / max / dev / num, times in ms.\n"
            "Decide with ball:  0.10 /  0.20 /  0.30 /  0.10 / 2\n"
            "Decide free     :  0.00 /  0.00 /  0.00 /  0.00 / 0\n"
            "See processing  :  0.00 /  0.00 /  0.00 /  0.00 / 0\n"
            "<<<<<<<<<<<<<< TERMINATION >>>>>>>>>>>>>>>>>>\n\n");
  EXPECT_EQ(log_stream(), nullptr);

  // "(bye)" went out exactly once and the socket is closed.
  char buffer[64];
  pollfd pfd = {server, POLLIN, 0};
  ASSERT_EQ(poll(&pfd, 1, 1000), 1);
  const ssize_t n = recv(server, buffer, sizeof buffer, 0);
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0), "(bye)");
  // A timeout with nothing to read proves that the second report call sent no further datagram.
  EXPECT_EQ(poll(&pfd, 1, 100), 0);
  EXPECT_EQ(server_link.connection.socket_fd, -1);

  // No cycle and no second termination signal may follow it.
  EXPECT_TRUE(blocked(SIGALRM));
  EXPECT_TRUE(blocked(SIGTERM));
  EXPECT_TRUE(blocked(SIGINT));
  // A zero remaining time means that the real-time timer, the source of SIGALRM, is disarmed.
  itimerval timer;
  getitimer(ITIMER_REAL, &timer);
  EXPECT_EQ(timer.it_value.tv_sec, 0);
  EXPECT_EQ(timer.it_value.tv_usec, 0);

  // The mask and the termination state outlive this test, so they are put back for whatever runs
  // next in the process.
  Unblock_sig();
  reset_termination();
  close(server);
  std::remove(path);
}

struct InitPlayerCase {
  int unum;
  int side;
  int reconnect;
  int communicate_counter;
  int opp_side;
  int half;
};

TEST(InitPlayer, SetsTheStateOfAFreshPlayer) {
  const InitPlayerCase cases[] = {
      {4, 1, 0, 10, 2, 1},
      {7, 2, 0, 7, 1, 1},
      {11, 1, 1, 11, 2, 2},  // rejoining: the first half is over
  };
  for (const InitPlayerCase& c : cases) {
    agent_record = agent_record_t{};
    field = field_t{};
    // The record keeps a pointer to this local, so the record is cleared after the loop to leave
    // no pointer to a formation that is gone.
    formation neutral = {};
    agent_record.formations[NEUTRAL] = &neutral;
    agent_record.unum = c.unum;
    agent_record.side = c.side;
    reconnect_mode = c.reconnect;
    // The team name and the count of 3 are leftovers that the init has to wipe; on an already
    // empty record those two checks would prove nothing.
    std::snprintf(agent_record.opp_team_name, sizeof agent_record.opp_team_name, "%s", "Blue");
    agent_record.decide_free.count = 3;
    set_default_server_params();

    EXPECT_EQ(init_player(), 0);
    const agent_record_t& me = agent_record;
    EXPECT_EQ(me.communicate_counter, c.communicate_counter) << c.unum;
    EXPECT_EQ(me.opp_side, c.opp_side) << c.unum;
    EXPECT_EQ(field.half, c.half) << c.unum;
    EXPECT_EQ(field.time, -1);
    EXPECT_EQ(field.ball.time, UNKNOWN_TIME);
    EXPECT_EQ(me.current_formation, &neutral);
    EXPECT_DOUBLE_EQ(me.pos.x, 105);
    EXPECT_DOUBLE_EQ(me.pos.y, 68);
    EXPECT_DOUBLE_EQ(me.body_dir, DIR_ERR);
    EXPECT_DOUBLE_EQ(me.stamina, 4000);
    EXPECT_DOUBLE_EQ(me.effort, 1.0);
    EXPECT_DOUBLE_EQ(me.recovery, 1.0);
    EXPECT_EQ(me.now_decide, 1);
    EXPECT_EQ(me.decide_free.count, 0);
    EXPECT_STREQ(me.opp_team_name, "");
  }
  // Left at 1 by the last case, this would make a later init start in the second half.
  reconnect_mode = 0;
  agent_record = agent_record_t{};
}

}  // namespace
