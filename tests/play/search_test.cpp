#include "play/search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "play/play_world.h"
#include "runtime/agent_record.h"
#include "runtime/log_capture.h"
#include "world/field.h"
#include "world/tracked.h"

namespace {

constexpr double pi = std::numbers::pi;
constexpr double deg = pi / 180;

point at(point from, double dist, double degrees) {
  return {from.x + dist * std::cos(degrees * deg), from.y + dist * std::sin(degrees * deg)};
}

// What one call asked for: the motor command (a turn in degrees, a dash
// power, or none) and the view width (-1: no change asked).
struct asked {
  int motor;
  double value;
  int view;
};
constexpr int NO_VIEW = -1;
constexpr asked nothing{CMD_NONE, 0, NO_VIEW};
constexpr asked turn(double degrees, int view = NO_VIEW) { return {CMD_TURN, degrees, view}; }
constexpr asked view(int width) { return {CMD_NONE, 0, width}; }

void expect_asked(asked want) {
  const command_slot& motor = agent_record.motor_command;
  EXPECT_EQ(motor.Command_ID, want.motor);
  if (want.motor == CMD_TURN && motor.Command_ID == CMD_TURN) {
    EXPECT_NEAR(motor.turn_moment / deg, want.value, 0.01);
  }
  const command_slot& sensor = agent_record.sensor_command;
  if (want.view == NO_VIEW) {
    EXPECT_EQ(sensor.Command_ID, CMD_NONE);
  } else {
    EXPECT_EQ(sensor.Command_ID, CMD_CHANGE_VIEW);
    EXPECT_EQ(sensor.slot_view_width, want.view);
  }
}

class Search : public ::testing::Test {
 protected:
  void SetUp() override { start(40); }
  // The agent at rest at the origin facing +x; the ball last seen at
  // 20 m in the given direction and forgotten since.
  void start(double ball_degrees) {
    play_world({0, 0}, 0);
    place_ball(at({0, 0}, 20, ball_degrees));
    field.ball.time = UNKNOWN_TIME;
    agent_record.now_decide = 1;
  }
  // The next cycle: the view change of the last one applied, the slots
  // emptied; with the clock running the time goes on, and a see of that
  // cycle arrives when see is set.
  void next_cycle(bool see) {
    agent_record_t& me = agent_record;
    if (me.sensor_command.Command_ID == CMD_CHANGE_VIEW)
      me.view_width = me.sensor_command.slot_view_width;
    me.motor_command = command_slot{};
    me.sensor_command = command_slot{};
    if (!clock_stopped) ++me.current_time;
    if (see) field.view_time = me.current_time;
  }
};

TEST_F(Search, FirstCallTurnsToTheLastBallDirection) {
  const struct {
    const char* label;
    double ball_degrees;
    int vtime;
  } cases[] = {
      {"ball 40 degrees off: the look has not begun", 40, 0},
      {"ball 10 degrees off: the look begins with this see", 10, TEST_TIME},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    start(c.ball_degrees);
    EXPECT_EQ(search_ball(), 0);
    expect_asked(turn(c.ball_degrees, 0));
    EXPECT_EQ(agent_record.now_decide, 0);
    EXPECT_EQ(Saved.Stage, 1);
    EXPECT_EQ(Saved.Time, TEST_TIME);
    EXPECT_EQ(Saved.VTime, c.vtime);
    // The neck looks ahead of the body, not at the lost ball.
    EXPECT_EQ(tracked_object.valid, 1);
    EXPECT_EQ(tracked_object.is_ball, 0);
    EXPECT_DOUBLE_EQ(tracked_object.pos.dist, 9);
    EXPECT_DOUBLE_EQ(tracked_object.pos.dir, 0);
  }
}

// One call per cycle with sees arriving in every cycle: a wide view at the
// first newer see, the half turn two sees later, then the 36-degree turn
// with a narrow view, then the walk to the formation point.
TEST_F(Search, StagesWithTheClockRunning) {
  const struct {
    bool see;  // a see arrived for this cycle
    asked command;
    int stage;
  } runs[] = {
      {false, turn(40, 0), 1},
      {false, nothing, 1},  // no newer see yet
      {true, view(2), 2},
      {true, nothing, 2},
      {true, turn(180), 2},
      {true, nothing, 2},
      {true, turn(36, 0), 3},
      // The test midfielder at x = 0 walks to its defence point (-20, 0).
      {true, turn(180, 2), 3},
  };
  int cycle = 0;
  for (const auto& r : runs) {
    SCOPED_TRACE(cycle);
    if (cycle++ > 0) next_cycle(r.see);
    EXPECT_EQ(search_ball(), 0);
    expect_asked(r.command);
    EXPECT_EQ(Saved.Stage, r.stage);
    EXPECT_EQ(Saved.Time, agent_record.current_time);
    EXPECT_EQ(agent_record.now_decide, 0);
  }
  // The walk keeps the neck 5 m ahead.
  EXPECT_DOUBLE_EQ(tracked_object.pos.dist, 5);
}

// With the clock stopped no see is needed: stage 1 moves on at the next
// call, stage 2 after three calls each.
TEST_F(Search, StagesWithTheClockStopped) {
  clock_stopped = 1;
  const asked runs[] = {
      turn(40, 0), view(2), nothing, nothing, turn(180), nothing, nothing, turn(36, 0),
      turn(180, 2),
  };
  int cycle = 0;
  for (const auto& r : runs) {
    SCOPED_TRACE(cycle);
    if (cycle++ > 0) next_cycle(false);
    search_ball();
    expect_asked(r);
  }
  EXPECT_EQ(Saved.Stage, 3);
  EXPECT_EQ(agent_record.current_time, TEST_TIME);
}

TEST_F(Search, ACycleWithoutTheSearchStartsItAgain) {
  search_ball();
  next_cycle(true);
  search_ball();
  EXPECT_EQ(Saved.Stage, 2);
  // Two cycles later: the search starts over with the turn to the ball.
  next_cycle(true);
  next_cycle(true);
  EXPECT_EQ(search_ball(), 0);
  expect_asked(turn(40, 0));
  EXPECT_EQ(Saved.Stage, 1);
}

TEST_F(Search, BallFoundTurnsToItsNextPosition) {
  const struct {
    const char* label;
    bool velocity_known;
    double degrees;
  } cases[] = {
      // From (10, 0) with (0, 1): next at (10, 1).
      {"moving ball", true, std::atan2(1.0, 10.0) / deg},
      {"velocity unknown: where it lies", false, std::atan2(-5.0, 10.0) / deg},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    start(40);
    search_ball();
    next_cycle(true);
    if (c.velocity_known) place_ball({10, 0}, {0, 1}, agent_record.current_time);
    else place_ball_unknown_velocity({10, -5}, agent_record.current_time);
    EXPECT_EQ(search_ball(), 1);
    expect_asked(turn(c.degrees));
    EXPECT_EQ(agent_record.now_decide, 1);
    EXPECT_EQ(Saved.Stage, 0);
    EXPECT_EQ(Saved.Time, 0);
    EXPECT_EQ(Saved.VTime, 0);
    EXPECT_EQ(Saved.Second, 0);
  }
}

// The point the search walks to, by role and half: the agent at (x, 0)
// facing +x, the attack point 10 m to its left and the defence point 10 m
// to its right.
TEST_F(Search, WalksToAFormationPointByRoleAndHalf) {
  const struct {
    const char* label;
    int role;
    double x;
    double turn_degrees;
  } cases[] = {
      {"defender in the opponent half: attack point", ROLE_D, 10, 90},
      {"midfielder in its own half: attack point", ROLE_M, -5, 90},
      {"midfielder in the opponent half: defence point", ROLE_M, 5, -90},
      {"forward in its own half: defence point", ROLE_F, -5, -90},
      {"sweeper: defence point", ROLE_S, 10, -90},
      {"goalie: defence point", ROLE_G, -40, -90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    play_world({c.x, 0}, 0);
    test_formation.role = c.role;
    test_formation.attack_pos = {c.x, 10};
    test_formation.defence_pos = {c.x, -10};
    Saved = {TEST_TIME - 1, 0, 1, 3, 0};
    agent_record.now_decide = 0;
    EXPECT_EQ(search_ball(), 0);
    expect_asked(turn(c.turn_degrees, 2));
    EXPECT_EQ(agent_record.now_decide, 0);
  }
}

TEST_F(Search, AtTheFormationPointOnlyAsksForANewChoice) {
  test_formation.defence_pos = {-2, 0};  // nearer than ball_max_speed 2.7
  Saved = {TEST_TIME - 1, 0, 1, 3, 0};
  agent_record.now_decide = 0;
  EXPECT_EQ(search_ball(), 0);
  expect_asked(view(2));
  EXPECT_EQ(agent_record.now_decide, 1);
}

TEST_F(Search, TraceOfTheFirstCall) {
  log_capture log;
  search_ball();
  const std::string text = log.text();
  if (tracing) {
    EXPECT_NE(text.find(" heuristic search ball.\nSaved: Time = -2, VTime = 0, Stage = 0, "
                        "Second = 0, Ticks = -2\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("search_ball: turn to ball.\n"), std::string::npos) << text;
  } else {
    EXPECT_EQ(text, "");
  }
}

TEST(SlowlyGoToBall, DashesBelowTheRecoveryOrTurns) {
  const struct {
    const char* label;
    polar ball;
    int result;
    int command;
    double value;  // turn degrees or dash power
  } cases[] = {
      {"exactly 10 degrees off: dash", {10, 0.17453292519943295}, 0, CMD_DASH, 38.25},
      {"10.1 degrees off: turn", {10, 10.1 * deg}, 0, CMD_TURN, 10.1},
      {"straight ahead: dash", {10, 0}, 0, CMD_DASH, 38.25},
      {"in reach: nothing", {0.5, 1.0}, 1, CMD_NONE, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    play_world({0, 0}, 0);
    place_ball({c.ball.dist * std::cos(c.ball.dir), c.ball.dist * std::sin(c.ball.dir)});
    field.ball.polar = c.ball;
    const int before = agent_record.now_decide = 0;
    EXPECT_EQ(slowly_go_to_ball(), c.result);
    const command_slot& slot = agent_record.motor_command;
    ASSERT_EQ(slot.Command_ID, c.command);
    const double value = c.command == CMD_TURN ? slot.turn_moment / deg : slot.dash_power;
    if (c.command != CMD_NONE) {
      EXPECT_NEAR(value, c.value, 1e-9);
    }
    EXPECT_EQ(agent_record.now_decide, before);
  }
}

}  // namespace
