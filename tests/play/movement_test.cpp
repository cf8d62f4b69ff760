#include "play/movement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "link/playmode.h"
#include "play/formation.h"
#include "play/motor_expect.h"
#include "play/play_world.h"
#include "runtime/agent_record.h"
#include "runtime/log_capture.h"
#include "world/field.h"
#include "world/tracked.h"

namespace {

constexpr double pi = std::numbers::pi;
constexpr double deg = pi / 180;

point at(double dist, double degrees) {
  return {dist * std::cos(degrees * deg), dist * std::sin(degrees * deg)};
}

// What the motor slot holds after a call: none, a turn (degrees) or a
// dash (power).

// The agent at rest at the origin facing +x in play_on with a normal view
// and the ball 10 m ahead.
class Movement : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
  void start() {
    play_world({0, 0}, 0);
    reset_tracked_object();
    place_ball({10, 0});
  }
  // The next cycle: the slots emptied, the clock one on.
  void next_cycle(int cycles = 1) {
    agent_record.motor_command = command_slot{};
    agent_record.sensor_command = command_slot{};
    agent_record.current_time += cycles;
  }
  // The agent faces body_dir now; the ball and players seen anew.
  void face(double body_dir) {
    agent_record.body_dir = body_dir;
    place_ball(field.ball.pos);
    for (int i = 0; i < field.view_ours; ++i)
      field.teammates[i].polar = glob2polar(field.teammates[i].pos);
  }
};

TEST_F(Movement, OneStepTable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  enum setup { NOTHING, NO_DIRECTION, TEAMMATE_AT_POINT };
  const struct {
    const char* label;
    point pos;
    point ball;
    double pace;
    double need;
    int allways;
    int param;
    setup extra;
    int result;
    motor command;
  } cases[] = {
      {"already there", {0.2, 0}, {10, 0}, 1, 1, 1, 1, NOTHING, GO_ARRIVED, none},
      {"x far off", {300, 0}, {10, 0}, 1, 1, 1, 1, NOTHING, GO_OUT_OF_RANGE, none},
      {"x not a number", {nan, 0}, {10, 0}, 1, 1, 1, 1, NOTHING, GO_OUT_OF_RANGE, none},
      {"y infinite", {0, std::numeric_limits<double>::infinity()}, {10, 0}, 1, 1, 1, 1, NOTHING,
       GO_OUT_OF_RANGE, none},
      {"direction unknown", {5, 0}, {10, 0}, 1, 1, 1, 1, NO_DIRECTION, GO_NO_DIRECTION, none},
      {"teammate at the point", {5, 0}, {10, 0}, 1, 1, 0, 1, TEAMMATE_AT_POINT, GO_OCCUPIED, none},
      {"teammate at the point, allways", {5, 0}, {10, 0}, 1, 1, 1, 1, TEAMMATE_AT_POINT, GO_MOVING,
       dash(100)},
      {"point to the left", at(5, 90), {10, 0}, 1, 1, 1, 1, NOTHING, GO_MOVING, turn(90)},
      {"far, 8 degrees off", at(20, 8), {10, 0}, 1, 1, 1, 1, NOTHING, GO_MOVING, dash(100)},
      {"far, 10 degrees off", at(20, 10), {10, 0}, 1, 1, 1, 1, NOTHING, GO_MOVING, turn(10)},
      {"behind, backward allowed", {-4, 0}, {10, 0}, 1, 1, 1, 3, NOTHING, GO_MOVING, dash(-100)},
      {"behind, forward only", {-4, 0}, {10, 0}, 1, 1, 1, 1, NOTHING, GO_MOVING, turn(180)},
      {"far behind, slow pace", {-20, 0}, {10, 0}, 0.8, 1, 1, 3, NOTHING, GO_MOVING, dash(-80)},
      {"ahead, ball behind", {8, 0}, {-5, 0}, 1, 1, 1, 1, NOTHING, GO_MOVING, dash(100)},
      {"near and behind: counts as reached", {-0.9, 0}, {10, 0}, 1, 1.085, 1, 1, NOTHING, GO_ARRIVED,
       none},
      {"near and ahead: walks on", {0.9, 0}, {10, 0}, 1, 1.085, 1, 1, NOTHING, GO_MOVING, dash(100)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    start();
    place_ball(c.ball);
    if (c.extra == NO_DIRECTION) agent_record.body_dir = DIR_ERR;
    if (c.extra == TEAMMATE_AT_POINT) place_teammate({c.pos.x, c.pos.y + 2}, 8);
    EXPECT_EQ(go_to_xy(c.pos, c.pace, c.need, c.allways, c.param, 0), c.result);
    expect_motor(c.command);
  }
}

// A tired agent stands outside play on; a way longer than its stamina
// lasts is walked at the pace that the stamina and its refill per cycle
// give over the way: (stamina x effort x dash_rate + inc_stamina) / dist.
TEST_F(Movement, StaminaCutsThePace) {
  const struct {
    const char* label;
    point pos;
    double stamina;
    double effort;
    int playmode;
    motor command;
  } cases[] = {
      {"stamina for the whole way", {20, 0}, 4000, 1, PM_PLAY_ON, dash(100)},
      {"100 m with 4000: (24 + 45) / 100", {100, 0}, 4000, 1, PM_PLAY_ON, dash(69)},
      {"100 m with 4000 at effort 0.8: (19.2 + 45) / 100", {100, 0}, 4000, 0.8, PM_PLAY_ON,
       dash(64.2)},
      {"tired in play on: walks on", {5, 0}, 1300, 1, PM_PLAY_ON, dash(100)},
      {"tired outside play on: stands", {5, 0}, 1300, 1, PM_FREE_KICK_L, none},
      {"rested outside play on: walks", {5, 0}, 2000, 1, PM_FREE_KICK_L, dash(100)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    start();
    agent_record.stamina = c.stamina;
    agent_record.effort = c.effort;
    field.playmode = c.playmode;
    EXPECT_EQ(go_to_xy(c.pos, 1, 1, 1, 1, 0), GO_MOVING);
    expect_motor(c.command);
  }
}

// Which way to face a point behind: the back to it (and a backward dash)
// while that keeps the ball in view, but a far point walked at nearly
// full speed is faced. And when the point cannot be faced in one turn at
// the current speed while the ball is near, the back is turned to it if
// that takes the smaller turn.
TEST_F(Movement, ForwardOrBackward) {
  const struct {
    const char* label;
    point pos;
    point ball;
    double pace;
    double speed;
    int goalie;
    motor command;
  } cases[] = {
      {"8 m behind, slow pace: backward", {-8, 0}, {10, 0}, 0.9, 0, 0, dash(-90)},
      {"8 m behind at full pace: faces it", {-8, 0}, {10, 0}, 1, 0, 0, turn(180)},
      {"8 m behind at full pace, goalie: backward", {-8, 0}, {10, 0}, 1, 0, 1, dash(-100)},
      {"20 m behind at full pace: faces it", {-20, 0}, {10, 0}, 1, 0, 0, turn(180)},
      // At speed 0.2 one turn reaches 90 degrees; the point lies at 120,
      // the back 60 degrees off. Forward would be a turn of 240 (capped).
      {"can not face it in one turn, ball near: back to it", at(5, 120), {5, 0}, 1, 0.2, 0,
       turn(-120)},
      {"can not face it in one turn, ball far: faces it", at(5, 120), {8, 0}, 1, 0.2, 0,
       turn(180)},
      {"at rest one turn faces it", at(5, 120), {5, 0}, 1, 0, 0, turn(120)},
      // At full speed one turn reaches 30 degrees, less than the 40 to
      // turn the back to a point at 140; still the smaller turn. Both
      // turns are capped at the largest moment, so only the side shows.
      {"at full speed neither in one turn: the smaller, the back", at(5, 140), at(5, 10), 1,
       1.0, 0, turn(-180)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    start();
    place_ball(c.ball);
    agent_record.speed = c.speed;
    agent_record.speed_dir = 0;
    agent_record.goalie = c.goalie;
    log_capture log;
    EXPECT_EQ(go_to_xy(c.pos, c.pace, 1, 1, MOVE_WATCH_BALL | MOVE_BACKWARD, 0), GO_MOVING);
    expect_motor(c.command);
    if (tracing && c.speed > 0) {
      const bool backward = c.command.a < 0;
      EXPECT_NE(log.text().find(backward ? "go_to_xy: can not turn at one tick - use backward.\n"
                                         : "go_to_xy: use forward direction.\n"),
                std::string::npos)
          << log.text();
    }
  }
}

// Only the tracing build writes these lines.
TEST_F(Movement, TraceOfARefusedPointAndAHugePace) {
  log_capture log;
  go_to_xy({300, 0}, 5, 1, 1, 1, 0);
  const std::string text = log.text();
  if (tracing) {
    EXPECT_NE(text.find("go_to_xy: called with pos [ 300.00,  0.00 ], pace  5.00 and need dist  1.00, "
                        "allways flag = 1, move param = 1, need avoidance = 0, avoidance = 0, "
                        "TurnTime = 0, Arrived = 0, ArrivePoint = [ 105.00, 68.00 ], ArriveTime = 0\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("WARNING> go_to_xy: huge pace passed.\nERROR> go_to_xy: incorrect pos passed.\n"),
              std::string::npos)
        << text;
  } else {
    EXPECT_EQ(text, "");
  }
}

TEST_F(Movement, AvoidsAPlayerInTheWayByTurnThenDash) {
  place_teammate({0.8, 0}, 8);
  EXPECT_EQ(go_to_xy({10, 0}, 1, 1, 1, 1, 1), GO_MOVING);
  expect_motor(turn(60));
  next_cycle();
  face(pi / 3);
  EXPECT_EQ(go_to_xy({10, 0}, 1, 1, 1, 1, 1), GO_MOVING);
  expect_motor(dash(100));
  // Back on the way: faces the point again.
  next_cycle();
  EXPECT_EQ(go_to_xy({10, 0}, 1, 1, 1, 1, 1), GO_MOVING);
  expect_motor(turn(-60));
}

TEST_F(Movement, AvoidanceIsNotAskedOrNotNeeded) {
  place_teammate({0.8, 0}, 8);
  EXPECT_EQ(go_to_xy({10, 0}, 1, 1, 1, 1, 0), GO_MOVING);
  expect_motor(dash(100));
  // A player that walks off the path by the next cycle.
  start();
  place_teammate({0.8, 0}, 8, {0, 1.0});
  EXPECT_EQ(go_to_xy({10, 0}, 1, 1, 1, 1, 1), GO_MOVING);
  expect_motor(dash(100));
}

TEST_F(Movement, RefusedCallForgetsTheAvoidance) {
  place_teammate({0.8, 0}, 8);
  go_to_xy({10, 0}, 1, 1, 1, 1, 1);
  expect_motor(turn(60));
  next_cycle();
  EXPECT_EQ(go_to_xy({300, 0}, 1, 1, 1, 1, 1), GO_OUT_OF_RANGE);
  next_cycle();
  // No second-stage dash: the point to the side is turned to.
  EXPECT_EQ(go_to_xy(at(5, 90), 1, 1, 1, 1, 0), GO_MOVING);
  expect_motor(turn(90));
}

// The ball must stay in view: the back turns to the point, and then the
// agent walks backward to it without asking for a further turn.
TEST_F(Movement, KeepsTheBallInViewWalkingBackward) {
  place_ball({0, -10});
  EXPECT_EQ(go_to_xy({0, 5}, 1, 1, 1, MOVE_WATCH_BALL | MOVE_KEEP_BALL, 0), GO_MOVING);
  expect_motor(turn(-90));
  next_cycle();
  face(-pi / 2);
  EXPECT_EQ(go_to_xy({0, 5}, 1, 1, 1, MOVE_WATCH_BALL | MOVE_KEEP_BALL, 0), GO_MOVING);
  expect_motor(dash(-100));
}

TEST_F(Movement, RecentArrivalHoldsForTwoCycles) {
  const struct {
    const char* label;
    int later;     // cycles after the first call
    point second;  // the target of the second call
    int result;
    motor command;
  } cases[] = {
      {"next cycle, same point", 1, {0.9, 0}, GO_ARRIVED, none},
      {"two cycles on, point moved a little", 2, {1.5, 0.5}, GO_ARRIVED, none},
      {"three cycles on", 3, {0.9, 0}, GO_MOVING, dash(100)},
      {"point moved too far", 1, {2.5, 0}, GO_MOVING, dash(100)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    start();
    EXPECT_EQ(go_to_xy({0.9, 0}, 1, 1.085, 1, 1, 0), GO_MOVING);
    expect_motor(dash(100));
    next_cycle(c.later);
    EXPECT_EQ(go_to_xy(c.second, 1, 1.085, 1, 1, 0), c.result);
    expect_motor(c.command);
  }
}

// The arrival memory starts empty: in the first cycles of the game a call
// does not count as a recent arrival.
TEST_F(Movement, NoArrivalRememberedAtTheStart) {
  agent_record.current_time = 0;
  EXPECT_EQ(go_to_xy({3, 0}, 1, 1, 1, 1, 0), GO_MOVING);
  expect_motor(dash(100));
  agent_record.motor_command = command_slot{};
  EXPECT_EQ(go_to_xy({3, 0}, 1, 1, 1, 1, 0), GO_MOVING);
  expect_motor(dash(100));
}

TEST_F(Movement, OutsidePlayOnNearIsArrived) {
  field.playmode = PM_FREE_KICK_L;
  EXPECT_EQ(go_to_xy({0.9, 0}, 1, 1.085, 1, 1, 0), GO_ARRIVED);
  expect_motor(none);
}

TEST_F(Movement, GoToPosScansLeftAndRightOncePerSee) {
  const double side[] = {-pi / 2, pi / 2, -pi / 2};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    if (i > 0) {
      next_cycle();
      field.view_time = agent_record.current_time;
    }
    EXPECT_EQ(go_to_pos({20, 0}, 1, 1), 0);
    ASSERT_EQ(tracked_object.valid, 1);
    EXPECT_EQ(tracked_object.is_ball, 0);
    EXPECT_NEAR(tracked_object.pos.dist, 9, 1e-9);
    EXPECT_NEAR(tracked_object.pos.dir, side[i], 1e-9);
    EXPECT_EQ(agent_record.sensor_command.Command_ID, CMD_CHANGE_VIEW);
    EXPECT_EQ(agent_record.sensor_command.slot_view_width, 2);
  }
  // No new see: the side stays.
  next_cycle();
  reset_tracked_object();
  go_to_pos({20, 0}, 1, 1);
  EXPECT_EQ(tracked_object.valid, 0);
  // Without observing nothing is tracked and the view stays.
  next_cycle();
  field.view_time = agent_record.current_time;
  go_to_pos({20, 0}, 1, 0);
  EXPECT_EQ(tracked_object.valid, 0);
  EXPECT_EQ(agent_record.sensor_command.Command_ID, CMD_NONE);
}

TEST_F(Movement, GoToPosOnArrivalBrakesOrTurnsToTheBall) {
  const struct {
    const char* label;
    double speed;
    motor command;
  } cases[] = {
      {"running", 0.3, dash(-50)},
      // The turn to the ball 20 degrees off takes the inertia of the speed.
      {"at a quarter of the top speed", 0.25, turn(45)},
      {"slow", 0.2, turn(40)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    start();
    place_ball(at(10, 20));
    agent_record.speed = c.speed;
    EXPECT_EQ(go_to_pos({0.1, 0}, 1, 0), 1);
    expect_motor(c.command);
  }
}

TEST_F(Movement, GoToPosWalksAndTurnsWithoutDirection) {
  EXPECT_EQ(go_to_pos({20, 0}, 1, 0), 0);
  expect_motor(dash(100));
  start();
  agent_record.body_dir = DIR_ERR;
  EXPECT_EQ(go_to_pos({20, 0}, 1, 0), 0);
  expect_motor(turn(90));
}

// In play on a target within the active radius already held by a
// teammate counts as reached; outside it the agent walks there anyway.
TEST_F(Movement, GoToPosLeavesATakenPointNearby) {
  const struct {
    const char* label;
    point target;
    int playmode;
    int result;
  } cases[] = {
      {"within the active radius", {8, 0}, PM_PLAY_ON, 1},
      {"beyond the active radius", {12, 0}, PM_PLAY_ON, 0},
      {"not play on", {8, 0}, PM_FREE_KICK_L, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    start();
    field.playmode = c.playmode;
    place_teammate({c.target.x, 1}, 8);
    EXPECT_EQ(go_to_pos(c.target, 1, 0), c.result);
  }
}

TEST_F(Movement, GoToPosWalksBackwardWhenOffside) {
  EXPECT_EQ(go_to_pos({-4, 0}, 1, 0), 0);
  expect_motor(turn(180));
  start();
  self_offside = 1;
  EXPECT_EQ(go_to_pos({-4, 0}, 1, 0), 0);
  expect_motor(dash(-100));
}

}  // namespace
