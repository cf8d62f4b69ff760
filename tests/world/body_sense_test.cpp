/*
 * Feeds sense_body texts through the real parser and checks how process_sense_body updates the
 * agent's record, the clock state and the field. A typical test sends one report as a baseline,
 * fills a command slot as if the agent had just sent it, then sends the report of the next time
 * and looks at what changed. Whether a command was carried out is judged from the server's command
 * counts in two successive reports. The state is global, so the fixture resets it, and tests that
 * loop over cases call SetUp again for each case.
 */
#include "world/body_sense.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "link/parser.h"
#include "link/playmode.h"
#include "runtime/agent_record.h"
#include "runtime/log.h"
#include "runtime/log_capture.h"
#include "runtime/server_params.h"
#include "world/field.h"
#include "world/fresh_world.h"
#include "world/hear.h"
#include "world/sensoric.h"
#include "world/tracked.h"

namespace {

// The server's counts of executed commands in one body report.
struct counts {
  // With the zero defaults, a report that names no counts says that no command has been executed
  // yet.
  int kick = 0, dash = 0, turn = 0, say = 0, turn_neck = 0, catch_ = 0, move = 0, change_view = 0;
};

std::string body_report(int time, const counts& c, double speed = 0) {
  char text[512];
  std::snprintf(text, sizeof text,
                "(sense_body %d (view_mode high normal) (stamina 3500 0.9) (speed %g 0) "
                "(head_angle 0) (kick %d) (dash %d) (turn %d) (say %d) (turn_neck %d) "
                "(catch %d) (move %d) (change_view %d))",
                time, speed, c.kick, c.dash, c.turn, c.say, c.turn_neck, c.catch_, c.move,
                c.change_view);
  return text;
}

class BodySenseTest : public ::testing::Test {
 protected:
  // Loop tests call this by hand too, so it has to bring back the whole starting state and not
  // rely on a new fixture object. Side, playmode and view_time are set last, over what the resets
  // left.
  void SetUp() override {
    fresh_world();
    reset_body_sense();
    reset_hear();
    reset_tracked_object();
    reset_message_ring();
    agent_record.side = 1;
    agent_record.stamina = 4000;
    agent_record.effort = 1;
    agent_record.recovery = 1;
    init_field();
    field.playmode = PM_PLAY_ON;
    field.view_time = -5;
  }

  // Parsing fills the current message and process_sense_body then reads it, so the order is fixed.
  // A failed ASSERT leaves just this helper; the calling test goes on.
  void sense(int time, const counts& c = {}, double speed = 0) {
    std::string text = body_report(time, c, speed);
    ASSERT_EQ(parse_message(text.data(), current_message(), "mine"), 1) << text;
    process_sense_body();
  }

  // A command the last decision cycle sent.
  static void sent(command_slot& slot, int id, int time) {
    slot.Command_ID = id;
    slot.send_time = time;
  }
};

TEST_F(BodySenseTest, ThreeReportsOfOneTimeStopTheClock) {
  // The third report of one time sets clock_stopped, and the first report of a new time clears it
  // and starts the count again. Two equal reports are not enough.
  const int times[] = {40, 40, 40, 41, 41, 41, 41};
  const int stopped[] = {0, 0, 1, 0, 0, 1, 1};
  for (int i = 0; i < 7; ++i) {
    sense(times[i]);
    EXPECT_EQ(clock_stopped, stopped[i]) << "report " << i;
    EXPECT_EQ(agent_record.current_time, times[i]);
  }
  // A restart heard from the referee starts the clock until the next report.
  char text[] = "(hear 41 referee kick_off_l)";
  ASSERT_EQ(parse_message(text, current_message(), "mine"), 1);
  Hear();
  EXPECT_EQ(clock_stopped, 0);
  // The referee's message cleared the flag but not the count of equal reports, so a single further
  // report of 41 stops the clock again.
  sense(41);
  EXPECT_EQ(clock_stopped, 1);
  // A referee's stop lasts only until the next report of a new time.
  sense(42);
  char goal[] = "(hear 42 referee goal_l_1)";
  ASSERT_EQ(parse_message(goal, current_message(), "mine"), 1);
  Hear();
  EXPECT_EQ(clock_stopped, 1);
  sense(43);
  EXPECT_EQ(clock_stopped, 0);
}

TEST_F(BodySenseTest, RepeatedStartAndGapsAreCounted) {
  // The three reports of time 0 give stop_time 3, the first one included. The jump from 2 to 4
  // skips one time and gives one miss.
  for (int t : {0, 0, 0, 1, 2, 4}) sense(t);
  EXPECT_EQ(agent_record.stop_time, 3u);
  EXPECT_EQ(agent_record.miss_time_for_stat, 1u);
  EXPECT_EQ(agent_record.stat_time, 4);
}

TEST_F(BodySenseTest, CommandsTheServerDidNotCountAreNotInTime) {
  struct Case {
    const char* name;
    int slot;          // 0 motor, 1 neck, 2 sensor
    int command;
    int playmode;
    bool counted;      // the server's count grew
    int counter;       // NotInTime counter expected to grow, -1 none
    int now_decide;
    bool emptied;
  };
  // A lost turn, dash, kick or catch asks for a new decision during play, but not in a set play,
  // and a lost move, neck turn or view change does not. A neck turn lost in a set play is dropped
  // without being counted. A command that was carried out stays in its slot.
  const Case cases[] = {
      {"turn lost", 0, CMD_TURN, PM_PLAY_ON, false, CNT_TURN, 1, true},
      {"dash lost", 0, CMD_DASH, PM_PLAY_ON, false, CNT_DASH, 1, true},
      {"kick lost", 0, CMD_KICK, PM_PLAY_ON, false, CNT_KICK, 1, true},
      {"catch lost", 0, CMD_CATCH, PM_PLAY_ON, false, CNT_CATCH, 1, true},
      {"dash lost in a set play", 0, CMD_DASH, PM_KICK_OFF_L, false, CNT_DASH, 0, true},
      {"move lost", 0, CMD_MOVE, PM_PLAY_ON, false, CNT_MOVE, 0, true},
      {"turn done", 0, CMD_TURN, PM_PLAY_ON, true, -1, 0, false},
      {"catch done", 0, CMD_CATCH, PM_PLAY_ON, true, -1, 0, false},
      {"neck lost", 1, CMD_TURN_NECK, PM_PLAY_ON, false, CNT_TURN_NECK, 0, true},
      {"neck lost in a set play", 1, CMD_TURN_NECK, PM_KICK_IN_L, false, -1, 0, true},
      {"neck done", 1, CMD_TURN_NECK, PM_PLAY_ON, true, -1, 0, false},
      {"view lost", 2, CMD_CHANGE_VIEW, PM_PLAY_ON, false, CNT_CHANGE_VIEW, 0, true},
      {"view done", 2, CMD_CHANGE_VIEW, PM_PLAY_ON, true, -1, 0, false},
  };
  for (const Case& c : cases) {
    // Google Test runs SetUp once per test, not per case; without this call the counters of
    // earlier cases would add up.
    SetUp();
    SCOPED_TRACE(c.name);
    field.playmode = c.playmode;
    // This baseline report has zero counts, so a count of 1 in the next report means growth and 0
    // means the command was lost.
    sense(40, counts{});
    command_slot* slots[] = {&agent_record.motor_command, &agent_record.neck_command,
                             &agent_record.sensor_command};
    command_slot& slot = *slots[c.slot];
    // The command carries the time of the last report, 40, which makes it the one that report 41
    // has to confirm.
    sent(slot, c.command, 40);
    slot.turn_moment = 1.0;
    slot.dash_power = 50;
    agent_record.now_decide = 0;
    counts next;
    // Raising the counts together is enough, because the other two slots are empty and have
    // nothing to confirm.
    if (c.counted) {
      next.turn = next.dash = next.kick = next.catch_ = next.move = 1;
      next.turn_neck = next.change_view = 1;
    }
    sense(41, next);
    // Going through the whole set of counters also shows that a loss is not booked under a second
    // command.
    for (int i = 0; i < COUNTERS; ++i)
      EXPECT_EQ(agent_record.NotInTime.count[i], i == c.counter ? 1u : 0u) << "counter " << i;
    EXPECT_EQ(agent_record.now_decide, c.now_decide);
    EXPECT_EQ(slot.Command_ID == CMD_NONE, c.emptied);
    if (c.slot == 0) {
      // The previous motor command is kept even when the slot itself is emptied.
      EXPECT_EQ(agent_record.prev_motor_command.Command_ID, c.command);
    }
  }
}

TEST_F(BodySenseTest, LostTurnIsNotSimulated) {
  sense(40);
  sent(agent_record.motor_command, CMD_TURN, 40);
  agent_record.motor_command.turn_moment = 1.0;
  // These counts of sent commands exist to show up in the log line below as turn=3 and say=1.
  agent_record.Sended.count[CNT_TURN] = 3;
  agent_record.Sended.count[CNT_SAY] = 1;
  {
    log_capture log;
    sense(41);  // turn count unchanged
    const std::string text = log.text();
    if (tracing) {
      // rfind with position 0 can match at the start alone, so this tests a prefix and leaves
      // later log lines free.
      EXPECT_EQ(text.rfind("Body time 41 command stats:  kick=0 dash=0 turn=3 turn_neck=0 "
                           "catch=0 change=0 move=0 say=1\n"
                           "Update stat: last time = 40 body time = 41\n"
                           "++ NotInTime (lost or misstimed): turn.\n",
                           0),
                0u)
          << text;
    } else {
      EXPECT_EQ(text, "");
    }
  }
  EXPECT_DOUBLE_EQ(agent_record.body_dir, 0);
  EXPECT_EQ(agent_record.NotInTime.count[CNT_TURN], 1u);

  // The lost turn was emptied from the slot, so the command is filled in again, now with time 41.
  sent(agent_record.motor_command, CMD_TURN, 41);
  agent_record.motor_command.turn_moment = 1.0;
  counts turned;
  turned.turn = 1;
  sense(42, turned);
  EXPECT_NEAR(agent_record.body_dir, 1.0, 1e-12);  // at rest the whole moment turns
}

TEST_F(BodySenseTest, StaleSlotIsEmptiedWithoutCounting) {
  sense(40);
  // At report 41 a command counts as current if it was sent at 40. Both of these are older, so the
  // unchanged counts say nothing about them.
  sent(agent_record.motor_command, CMD_TURN, 38);
  agent_record.motor_command.turn_moment = 1.0;
  sent(agent_record.neck_command, CMD_TURN_NECK, 39);
  agent_record.now_decide = 0;
  sense(41);
  EXPECT_EQ(agent_record.NotInTime.count[CNT_TURN], 0u);
  EXPECT_EQ(agent_record.NotInTime.count[CNT_TURN_NECK], 0u);
  EXPECT_EQ(agent_record.now_decide, 0);
  EXPECT_EQ(agent_record.motor_command.Command_ID, CMD_NONE);
  EXPECT_EQ(agent_record.neck_command.Command_ID, CMD_NONE);
  EXPECT_DOUBLE_EQ(agent_record.body_dir, 0);  // not turned a second time
}

TEST_F(BodySenseTest, SpeedCutToATenthIsACollision) {
  struct Case {
    double predicted_from;  // speed before the step; the step decays it by 0.4
    double reported;
    int collision;
  };
  // A collision needs a reported speed that is close to a tenth of the prediction and closer to it
  // than to the full value. For 0.25 against 0.8 the tenth, 0.08, is nearer, but 0.17 away is
  // still too far.
  const Case cases[] = {
      {2.0, 0.08, 1},   // predicted 0.8, reported a tenth of it
      {2.0, 0.8, 0},    // as predicted
      {0.25, 0.09, 0},  // predicted 0.1: the full speed is nearer than a tenth
      {2.0, 0.25, 0},   // not near a tenth
  };
  for (const Case& c : cases) {
    SetUp();
    sense(40);
    // Set after the first report, which would otherwise overwrite it with its own speed of 0.
    agent_record.speed = c.predicted_from;
    sense(41, counts{}, c.reported);
    EXPECT_EQ(collision_flag, c.collision) << c.reported;
    EXPECT_DOUBLE_EQ(agent_record.speed, c.reported);
  }
}

TEST_F(BodySenseTest, HeardChangeIsCompletedBeforeTheClockMoves) {
  // A change was heard while field.time still stood at 30. The next report first brings the field
  // to view_time, 38, and then copies it to prev_field; the other order would leave 30 in the
  // copy.
  field.view_time = 38;
  field.time = 30;
  field.update_pending = 1;
  sense(40);
  EXPECT_EQ(field.update_pending, 0);
  EXPECT_EQ(field.time, 38);
  EXPECT_EQ(prev_field.time, 38);  // completed before the copy of the step
}

TEST_F(BodySenseTest, ReportedBodyValuesAreTakenOver) {
  char text[] =
      "(sense_body 10 (view_mode low wide) (stamina 3500 0.9) (speed 0 12) (head_angle -30) "
      "(kick 2) (dash 5) (turn 1) (say 0) (turn_neck 3) (catch 0) (move 1) (change_view 2))";
  ASSERT_EQ(parse_message(text, current_message(), "mine"), 1);
  // A leftover direction, which the report must replace. At speed 0 the direction becomes 0, while
  // the 12 degrees of the report are still kept in reported_speed_dir.
  agent_record.speed_dir = 0.5;
  process_sense_body();
  EXPECT_EQ(agent_record.current_time, 10);
  EXPECT_DOUBLE_EQ(agent_record.stamina, 3500);
  EXPECT_DOUBLE_EQ(agent_record.effort, 0.9);
  EXPECT_EQ(agent_record.view_quality, 1);
  EXPECT_EQ(agent_record.view_width, 2);
  EXPECT_NEAR(agent_record.head_angle, -30 * 3.14159265358979 / 180, 1e-9);
  EXPECT_NEAR(agent_record.reported_speed_dir, 12 * 3.14159265358979 / 180, 1e-9);
  EXPECT_DOUBLE_EQ(agent_record.speed_dir, 0);  // at rest
  EXPECT_EQ(agent_record.Accepted.count[CNT_DASH], 5u);
  EXPECT_EQ(agent_record.Accepted.count[CNT_TURN_NECK], 3u);
  EXPECT_EQ(agent_record.Accepted.count[CNT_CHANGE_VIEW], 2u);
  // The prediction ran on the world of before: prev_field holds it.
  EXPECT_EQ(prev_field.ball.time, UNKNOWN_TIME);
}

struct HeadAngleCase {
  const char* name;
  // Kept as text so that extreme values such as -1e308 reach the parser exactly as written.
  const char* reported;  // the report's head angle, degrees
  double max_neck_deg;   // the server's neck range, symmetric
  double taken_deg;
};
// Google Test finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const HeadAngleCase& c, std::ostream* os) { *os << c.name; }

class ReportedHeadAngle : public BodySenseTest,
                          public ::testing::WithParamInterface<HeadAngleCase> {};

// The server reports its neck inside the neck's range; an angle beyond it
// is put on the nearest edge of that range, so that neck turns and see
// directions measured from it stay sound.
TEST_P(ReportedHeadAngle, StaysInTheNecksRange) {
  const HeadAngleCase& c = GetParam();
  constexpr double deg = 3.14159265358979323846 / 180;
  // The range is set per case; the 60 degree case shows that the limit is read from server_params
  // and is not a fixed 90.
  server_params.max_neck_dir = c.max_neck_deg * deg;
  server_params.min_neck_dir = -c.max_neck_deg * deg;
  std::string text =
      std::string("(sense_body 10 (view_mode high normal) (stamina 3500 0.9) (speed 0 0) "
                  "(head_angle ") +
      c.reported +
      ") (kick 0) (dash 0) (turn 0) (say 0) (turn_neck 0) (catch 0) (move 0) (change_view 0))";
  ASSERT_EQ(parse_message(text.data(), current_message(), "mine"), 1) << text;
  process_sense_body();
  EXPECT_NEAR(agent_record.head_angle, c.taken_deg * deg, 1e-12);
}

// The names become part of the test names, so they must be unique and hold just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    BodySense, ReportedHeadAngle,
    ::testing::Values(HeadAngleCase{"InsideTheRange", "-29", 90, -29},
                      HeadAngleCase{"OnTheUpperEdge", "90", 90, 90},
                      HeadAngleCase{"OnTheLowerEdge", "-90", 90, -90},
                      HeadAngleCase{"JustBeyondTheUpperEdge", "91", 90, 90},
                      HeadAngleCase{"FarBeyondTheLowerEdge", "-1e308", 90, -90},
                      HeadAngleCase{"FarBeyondTheUpperEdge", "1e308", 90, 90},
                      HeadAngleCase{"BeyondTheServersNarrowerRange", "75", 60, 60}),
    [](const ::testing::TestParamInfo<HeadAngleCase>& info) { return info.param.name; });

}  // namespace
