#include "runtime/senders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "link/parser.h"
#include "link/playmode.h"
#include "link/udp_peer.h"
#include "world/body_sense.h"
#include "world/field.h"
#include "runtime/log_capture.h"
#include "runtime/server_params.h"

namespace {

// The agent's connection aimed at a local peer, with empty slots and
// counters.
struct SendersTest : ::testing::Test {
  udp_peer peer;
  // The connection in force before the test. TearDown puts it back, because the peer dies with the
  // fixture and the global pointer would outlive it.
  connection_t* saved = nullptr;

  void SetUp() override {
    saved = server_connection;
    server_connection = &peer.conn;
    fresh_record();
  }
  // Zeroing leaves the slots empty and the counters at 0. The clock is set to 42 so that a
  // send_time of 42 can be told from a cleared or preset stamp. Static and separate from SetUp, so
  // a table-driven test can start over for each row.
  static void fresh_record() {
    std::memset(&agent_record, 0, sizeof agent_record);
    agent_record.current_time = 42;
  }
  void TearDown() override { server_connection = saved; }

  static unsigned sended(counter_index i) { return agent_record.Sended.count[i]; }
};

// The neck angle of 0.1 rad becomes 5.73 degrees and is appended to the dash text, so one send
// call serves both slots.
TEST_F(SendersTest, DashWithNeckGoesOutAsOneDatagramAndCountsBoth) {
  agent_record.motor_command.Command_ID = CMD_DASH;
  agent_record.motor_command.dash_power = 5.5;
  agent_record.neck_command.Command_ID = CMD_TURN_NECK;
  agent_record.neck_command.neck_angle = 0.1;
  // A stale stamp, different from the clock, so the last check can see that the send overwrote it.
  agent_record.neck_command.send_time = 7;

  EXPECT_EQ(send_motor_command(), 1);
  EXPECT_EQ(peer.next(), "(dash  5.50)(turn_neck  5.73)");
  // A second read is needed to show that the neck turn was not also sent by itself.
  EXPECT_EQ(peer.next(), "<none>");
  EXPECT_EQ(sended(CNT_DASH), 1u);
  EXPECT_EQ(sended(CNT_TURN_NECK), 1u);
  // Counts datagrams, not commands: it rises by 1 here while two command counters rise.
  EXPECT_EQ(agent_record.all_sends, 1u);
  EXPECT_EQ(agent_record.faults, 0u);
  EXPECT_EQ(agent_record.motor_command.send_time, 42);
  // Travelled inside the dash, so the next body report checks it too.
  EXPECT_EQ(agent_record.neck_command.send_time, 42);
}

TEST_F(SendersTest, LostNeckTurnOfACombinedDatagramIsCountedNotInTime) {
  // The send happens at 42 and the report below carries 43, so the report describes the cycle
  // right after the send.
  agent_record.stat_time = 42;
  field.playmode = PM_PLAY_ON;
  agent_record.motor_command.Command_ID = CMD_DASH;
  agent_record.motor_command.dash_power = 50;
  agent_record.neck_command.Command_ID = CMD_TURN_NECK;
  agent_record.neck_command.neck_angle = 0.3;
  agent_record.neck_command.send_time = 7;
  ASSERT_EQ(send_motor_command(), 1);

  // The server executed the dash but not the neck turn.
  sense_body_info report{};
  // The other members stay zero from the braces. One dash was sent and one is reported, but the
  // neck turn that was sent has no matching count.
  report.time = 43;
  report.dash_count = 1;
  update_stat(report);
  EXPECT_EQ(agent_record.NotInTime.count[CNT_TURN_NECK], 1u);
  EXPECT_EQ(agent_record.NotInTime.count[CNT_DASH], 0u);
  // The unconfirmed neck slot ends up empty, while the confirmed dash keeps its ID.
  EXPECT_EQ(agent_record.neck_command.Command_ID, CMD_NONE);
  EXPECT_EQ(agent_record.motor_command.Command_ID, CMD_DASH);
}

TEST_F(SendersTest, EachBodyCommandCombinesWithTheNeckExceptAMove) {
  struct Case {
    int id;
    const char* expected_first;
    const char* expected_second;
    counter_index counter;
  };
  const Case cases[] = {
      {CMD_TURN, "(turn 57.30)(turn_neck -11.46)", "<none>", CNT_TURN},
      {CMD_KICK, "(kick 100.00 -90.00)(turn_neck -11.46)", "<none>", CNT_KICK},
      {CMD_CATCH, "(catch 45.00)(turn_neck -11.46)", "<none>", CNT_CATCH},
      {CMD_MOVE, "(move -10.00  5.00)", "(turn_neck -11.46)", CNT_MOVE},
  };
  for (const auto& c : cases) {
    // Without a new record the counters would add up over the rows and the expected 1 would hold
    // for the first row only.
    fresh_record();
    command_slot& m = agent_record.motor_command;
    m.Command_ID = c.id;
    // All arguments are filled in every row, so Command_ID alone decides which are sent. In
    // degrees, 1.0 rad is 57.30, -pi/2 is -90.00 and pi/4 is 45.00.
    m.turn_moment = 1.0;
    m.kick_power = 100;
    m.kick_dir = -std::numbers::pi / 2;
    m.catch_dir = std::numbers::pi / 4;
    m.move_x = -10;
    m.move_y = 5;
    agent_record.neck_command.Command_ID = CMD_TURN_NECK;
    agent_record.neck_command.neck_angle = -0.2;
    // The result is 1 for the move as well, although it takes two datagrams: it reports success,
    // not a number of sends.
    EXPECT_EQ(send_motor_command(), 1);
    EXPECT_EQ(peer.next(), c.expected_first);
    EXPECT_EQ(peer.next(), c.expected_second);
    EXPECT_EQ(sended(c.counter), 1u) << c.expected_first;
    EXPECT_EQ(sended(CNT_TURN_NECK), 1u) << c.expected_first;
    EXPECT_EQ(agent_record.all_sends, c.id == CMD_MOVE ? 2u : 1u) << c.expected_first;
  }
}

// With empty slots the three wrappers return 0 and send nothing. An empty motor slot does not hold
// back a waiting neck turn: 0.5 rad goes out as 28.65 degrees.
TEST_F(SendersTest, NeckAloneAndNothingAtAll) {
  EXPECT_EQ(send_motor_command(), 0);
  EXPECT_EQ(send_sensor_command(), 0);
  EXPECT_EQ(send_say_command(), 0);
  EXPECT_EQ(peer.next(), "<none>");

  agent_record.neck_command.Command_ID = CMD_TURN_NECK;
  agent_record.neck_command.neck_angle = 0.5;
  EXPECT_EQ(send_motor_command(), 1);
  EXPECT_EQ(peer.next(), "(turn_neck 28.65)");
  EXPECT_EQ(agent_record.neck_command.send_time, 42);
}

// Width 0 is sent as narrow and quality 0 as high. With narrowing_requested set, the send also
// sets view_narrowed.
TEST_F(SendersTest, ChangeViewMarksANarrowingSentThisCycle) {
  command_slot& s = agent_record.sensor_command;
  s.Command_ID = CMD_CHANGE_VIEW;
  s.slot_view_width = 0;
  s.slot_view_quality = 0;
  agent_record.narrowing_requested = 1;
  EXPECT_EQ(send_sensor_command(), 1);
  EXPECT_EQ(peer.next(), "(change_view narrow high)");
  EXPECT_EQ(agent_record.view_narrowed, 1);
  EXPECT_EQ(sended(CNT_CHANGE_VIEW), 1u);
  EXPECT_EQ(s.send_time, 42);
}

// Width 5 has no word in the protocol text, so no datagram is built: the result is 0 and faults
// rises, while all_sends stays at 0.
TEST_F(SendersTest, BadViewCodeIsAFaultButStillMarksTheNarrowing) {
  command_slot& s = agent_record.sensor_command;
  s.Command_ID = CMD_CHANGE_VIEW;
  s.slot_view_width = 5;
  agent_record.narrowing_requested = 1;
  EXPECT_EQ(send_sensor_command(), 0);
  EXPECT_EQ(peer.next(), "<none>");
  EXPECT_EQ(agent_record.faults, 1u);
  EXPECT_EQ(agent_record.all_sends, 0u);
  EXPECT_EQ(agent_record.view_narrowed, 1);
}

TEST_F(SendersTest, SayAndAnEmptySlotSentDirectly) {
  command_slot& s = agent_record.say_command;
  s.Command_ID = CMD_SAY;
  // Twelve bytes are the eleven letters and the terminating zero.
  std::memcpy(s.say_text, "ABcdefghijk", 12);
  EXPECT_EQ(send_say_command(), 1);
  EXPECT_EQ(peer.next(), "(say ABcdefghijk)");
  EXPECT_EQ(sended(CNT_SAY), 1u);

  // Goes to send_command directly, because the wrappers return 0 for an empty slot before this
  // result could be seen.
  command_slot empty{};
  EXPECT_EQ(send_command(empty, nullptr), 1);  // nothing to send counts as sent
  EXPECT_EQ(peer.next(), "<none>");
  // Still 1 from the say above: the empty slot raises only the CNT_NONE counter.
  EXPECT_EQ(agent_record.all_sends, 1u);
  EXPECT_EQ(sended(CNT_NONE), 1u);
}

TEST_F(SendersTest, TraceOfEachSendHasItsBannerDumpAndClosingLine) {
  const std::string motor_banner = "+++++++++++++++ SEND_MOTOR_COMMAND ++++++++++++++++\n";
  const std::string neck_banner = "+++++++++++++++ SEND_NECK_COMMAND ++++++++++++++++\n";
  const std::string dash_dump =
      "Time:42 Command_ID = 2 Args-> kick(  0.0,   0.0) dash(  5.5) turn(  0.0) "
      "move(  0.0,   0.0) catch(  0.0)\n";
  // The dump prints the arguments of all motor commands, so the dash power of 5.5 left from the
  // first send shows up again beside the move.
  const std::string move_dump =
      "Time:42 Command_ID = 1 Args-> kick(  0.0,   0.0) dash(  5.5) turn(  0.0) "
      "move(-10.0,   5.0) catch(  0.0)\n";
  const std::string neck_dump = "Time:42 Command_ID = 5 Args-> turn(  5.7)\n";
  command_slot& m = agent_record.motor_command;
  command_slot& n = agent_record.neck_command;
  n.neck_angle = 0.1;
  log_capture log;

  m.Command_ID = CMD_DASH;
  m.dash_power = 5.5;
  n.Command_ID = CMD_TURN_NECK;
  send_motor_command();
  // The closing line is as wide as the banner that opened the block: 51 signs for the motor slot,
  // 52 for the sensor slot and 49 for the say slot, following the length of the names.
  const std::string together = motor_banner + dash_dump + neck_banner + neck_dump +
                               std::string(51, '+') + "\n\n";

  m.Command_ID = CMD_MOVE;
  m.move_x = -10;
  m.move_y = 5;
  n.Command_ID = CMD_TURN_NECK;
  send_motor_command();
  // Sent apart, neither slot has a closing line.
  const std::string apart = motor_banner + move_dump + neck_banner + neck_dump;

  command_slot& s = agent_record.sensor_command;
  s.Command_ID = CMD_CHANGE_VIEW;
  s.slot_view_width = 2;
  send_sensor_command();
  const std::string sensor = "+++++++++++++++ SEND_SENSOR_COMMAND ++++++++++++++++\n"
                             "Time:42 ChangeView -> <Wide, High>\n" +
                             std::string(52, '+') + "\n\n";

  command_slot& say = agent_record.say_command;
  say.Command_ID = CMD_SAY;
  std::memcpy(say.say_text, "ABc", 4);
  send_say_command();
  const std::string said = "+++++++++++++++ SEND_SAY_COMMAND ++++++++++++++++\n"
                           "Time:42 Say -> <ABc>\n" +
                           std::string(49, '+') + "\n\n";

  // The sends run in either build. Without tracing the log must stay empty, so the same test
  // covers both settings.
  EXPECT_EQ(log.text(), tracing ? together + apart + sensor + said : "");
}

TEST_F(SendersTest, FailedSendIsCountedAsFault) {
  connection_t dead{};
  // A descriptor of -1 is not a valid socket, so the system call fails without any network being
  // involved.
  dead.socket_fd = -1;
  server_connection = &dead;
  agent_record.motor_command.Command_ID = CMD_DASH;
  agent_record.motor_command.dash_power = 50;
  agent_record.motor_command.send_time = 3;
  EXPECT_EQ(send_command(agent_record.motor_command, nullptr), 0);
  EXPECT_EQ(agent_record.faults, 1u);
  EXPECT_EQ(sended(CNT_DASH), 0u);
  // A failed send leaves the old stamp and the dash counter alone, so the command does not look as
  // if it went out at 42.
  EXPECT_EQ(agent_record.motor_command.send_time, 3);
}

}  // namespace
