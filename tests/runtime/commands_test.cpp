/*
 * Drives the command setters through the shared agent_record, field and catchban, then reads back
 * the return value and the slot that was filled. A table of single requests covers ranges,
 * clamping and refusals, each row starting from a fresh cycle. A parameterised suite covers
 * catches aimed at the ball, saving and restoring the records around each row. The remaining tests
 * make several calls in one cycle, since a taken slot, a count of moves or a catch ban left by one
 * call decides what the next may do.
 */
#include "runtime/commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <string>

#include "link/playmode.h"
#include "runtime/agent_record.h"
#include "runtime/events.h"
#include "runtime/log_capture.h"
#include "play/goalie_behaviours.h"
#include "world/queries.h"
#include "runtime/server_params.h"
#include "world/codec.h"
#include "world/field.h"

namespace {

constexpr double pi = std::numbers::pi;
constexpr double deg = pi / 180;
// A NaN compares false with everything, so a plain test such as x > limit lets it through. The
// move, dash, turn and catch rows using it check that such a request is refused instead of
// reaching a slot.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// An infinite dash is refused outright, whereas a finite one that is too large, such as 200, is
// accepted and clamped to 100.
constexpr double inf = std::numeric_limits<double>::infinity();

// Default parameters, empty slots, play_on, a still field player.
void fresh_cycle() {
  // Zeroing makes the agent a standing field player with a straight neck and view width 0, so a
  // table row sets only what differs. It has to come before the effort is set below, which it
  // would wipe.
  std::memset(&agent_record, 0, sizeof agent_record);
  reset_world();
  // No ball is known unless a row places one. The view rows depend on this, because a ball in
  // reach changes what a narrow request does.
  field.ball.time = UNKNOWN_TIME;
  set_default_server_params();
  agent_record.effort = 1.0;
  field.playmode = PM_PLAY_ON;
  // An accepted catch leaves the ban at 5, which would make later catch rows fail for the wrong
  // reason.
  catchban = 0;
  reset_commands();
}

struct SetterCase {
  const char* name;
  std::function<void()> before;  // the state the request meets
  std::function<int()> request;
  int accepted;
  // What the filled slot must hold; only checked when accepted.
  std::function<void()> check;
};

// Returns a reference to the live slot, not a copy, so a check that runs after the request sees
// what the request wrote.
const command_slot& motor() { return agent_record.motor_command; }

// A ball well inside the kick reach.
void ball_at_foot() {
  // Any time other than UNKNOWN_TIME will do here; it replaces the unknown ball that fresh_cycle
  // leaves.
  field.ball.time = 1;
  field.ball.polar = {0.5, 0};
  field.ball.vel_polar = {0, 0};
}

TEST(Setters, AcceptOrRefuse) {
  auto none = [] {};
  auto no_check = [] {};
  // The dash rows follow from a carried speed of 0.4 x speed, a gain of 0.006 per unit of power at
  // full effort, and a limit of 1. At speed 1.5, 0.6 is carried and (1 - 0.6) / 0.006 = 66.67 is
  // left; at speed 1, 0.4 + 0.6 meets the limit exactly and nothing is cut. The neck rows keep
  // head angle plus turn within a quarter turn: pi/3 leaves pi/6. The one-degree minimum applies
  // to the turn asked for, so a neck at its stop still accepts 0.5 and stores 0.
  const SetterCase cases[] = {
      {"move at the corner", none, [] { return com_move(52.5, -34); }, 1,
       [] { EXPECT_EQ(motor().Command_ID, CMD_MOVE); EXPECT_EQ(motor().move_x, 52.5);
            EXPECT_EQ(motor().move_y, -34); }},
      {"move past the goal line", none, [] { return com_move(52.6, 0); }, 0, no_check},
      {"move past the side line", none, [] { return com_move(0, -34.1); }, 0, no_check},
      {"move to nowhere", none, [] { return com_move(nan, 0); }, 0, no_check},
      {"dash of nothing", none, [] { return com_dash(0.00005); }, 0, no_check},
      {"dash not a number", none, [] { return com_dash(nan); }, 0, no_check},
      {"dash infinite", none, [] { return com_dash(-inf); }, 0, no_check},
      {"dash standing, 200 over the limit", none, [] { return com_dash(200); }, 1,
       [] { EXPECT_DOUBLE_EQ(motor().dash_power, 100); }},
      {"dash at speed 1.5, 100 cut", [] { agent_record.speed = 1.5; },
       [] { return com_dash(100); }, 1,
       [] { EXPECT_NEAR(motor().dash_power, 66.6667, 1e-3); }},
      {"dash at speed 1.5, -100 cut", [] { agent_record.speed = 1.5; },
       [] { return com_dash(-100); }, 1,
       [] { EXPECT_NEAR(motor().dash_power, -66.6667, 1e-3); }},
      {"dash at speed 1, exactly at the limit", [] { agent_record.speed = 1; },
       [] { return com_dash(100); }, 1, [] { EXPECT_DOUBLE_EQ(motor().dash_power, 100); }},
      // 0.8 + 100 x 0.5 x 0.006 = 1.1 > 1: (1 - 0.8) / (0.5 x 0.006) = 66.67,
      // where a limit blind to the effort would give 0.2 / 0.006 = 33.33.
      {"dash with low effort at speed 2, cut", [] { agent_record.effort = 0.5; agent_record.speed = 2; },
       [] { return com_dash(100); }, 1,
       [] { EXPECT_NEAR(motor().dash_power, 66.6667, 1e-3); }},
      // Carried 3 x 0.4 = 1.2 is past the limit: the dash adds nothing and
      // never turns into one of -33.33 the other way.
      {"dash already past the limit, forward", [] { agent_record.speed = 3; },
       [] { return com_dash(100); }, 1,
       [] { EXPECT_EQ(motor().Command_ID, CMD_DASH); EXPECT_EQ(motor().dash_power, 0); }},
      {"dash already past the limit, backward", [] { agent_record.speed = 3; },
       [] { return com_dash(-100); }, 1,
       [] { EXPECT_EQ(motor().dash_power, 0); }},
      // Effort 0: no division by it, so no infinite power (clamped to -100).
      {"dash with no effort past the limit", [] { agent_record.effort = 0; agent_record.speed = 3; },
       [] { return com_dash(100); }, 1,
       [] { EXPECT_EQ(motor().dash_power, 0); }},
      {"dash with no effort standing", [] { agent_record.effort = 0; },
       [] { return com_dash(100); }, 1,
       [] { EXPECT_DOUBLE_EQ(motor().dash_power, 100); }},
      {"turn of exactly one degree", none, [] { return com_turn(0.017453292519943295); }, 1,
       [] { EXPECT_EQ(motor().Command_ID, CMD_TURN);
            // The literal is one degree in radians, so the minimum itself is accepted while 0.9
            // degrees is not.
            EXPECT_DOUBLE_EQ(motor().turn_moment, 0.017453292519943295); }},
      {"turn below one degree", none, [] { return com_turn(0.9 * deg); }, 0, no_check},
      {"turn of 4 radians", none, [] { return com_turn(4); }, 1,
       [] { EXPECT_DOUBLE_EQ(motor().turn_moment, pi); }},
      {"turn of -4 radians", none, [] { return com_turn(-4); }, 1,
       [] { EXPECT_DOUBLE_EQ(motor().turn_moment, -pi); }},
      {"turn not a number", none, [] { return com_turn(nan); }, 0, no_check},
      {"catch in play_on", none, [] { return com_catch(3 * pi / 2); }, 1,
       [] { EXPECT_EQ(motor().Command_ID, CMD_CATCH); EXPECT_NEAR(motor().catch_dir, -pi / 2, 1e-12);
            // The request of 3 pi / 2 is first brought into the range -pi to pi, giving -pi / 2,
            // which is just at the edge of the reach. Sending the catch also starts the ban.
            EXPECT_EQ(catchban, 5); }},
      {"catch outside play_on", [] { field.playmode = 0; }, [] { return com_catch(0); }, 0,
       no_check},
      {"catch during the ban", [] { catchban = 1; }, [] { return com_catch(0); }, 0, no_check},
      {"catch not a number", none, [] { return com_catch(nan); }, 0, no_check},
      {"neck clamped against the head angle", [] { agent_record.head_angle = pi / 3; },
       [] { return com_turn_neck(pi / 2); }, 1,
       [] { EXPECT_NEAR(agent_record.neck_command.neck_angle, pi / 6, 1e-12); }},
      {"neck to the other stop", [] { agent_record.head_angle = -pi / 3; },
       [] { return com_turn_neck(-2); }, 1,
       [] { EXPECT_NEAR(agent_record.neck_command.neck_angle, -pi / 6, 1e-12); }},
      {"neck at its stop already: a turn of 0", [] { agent_record.head_angle = pi / 2; },
       [] { return com_turn_neck(0.5); }, 1,
       [] { EXPECT_EQ(agent_record.neck_command.neck_angle, 0); }},
      {"neck below one degree", none, [] { return com_turn_neck(0.5 * deg); }, 0, no_check},
      {"neck twice", [] { com_turn_neck(0.5); }, [] { return com_turn_neck(0.3); }, 0, no_check},
      {"neck beside a body command", [] { com_dash(10); }, [] { return com_turn_neck(0.3); }, 1,
       no_check},
      {"narrow while wide", [] { agent_record.view_width = 2; },
       [] { return com_change_view(0, 0); }, 1,
       [] { EXPECT_EQ(agent_record.sensor_command.slot_view_width, 0);
            // The flag is raised when the width goes down, from 2 to 0 or from 2 to 1, and stays 0
            // when it goes up from 1 to 2.
            EXPECT_EQ(agent_record.narrowing_requested, 1); }},
      {"normal while wide narrows", [] { agent_record.view_width = 2; },
       [] { return com_change_view(1, 0); }, 1,
       [] { EXPECT_EQ(agent_record.narrowing_requested, 1); }},
      {"wide while normal", [] { agent_record.view_width = 1; },
       [] { return com_change_view(2, 0); }, 1,
       [] { EXPECT_EQ(agent_record.narrowing_requested, 0); }},
      {"narrow while narrow", none, [] { return com_change_view(0, 0); }, 0, no_check},
      {"narrow becomes normal with the ball in reach", [] { agent_record.view_width = 2; ball_at_foot(); },
       [] { return com_change_view(0, 0); }, 1,
       [] { EXPECT_EQ(agent_record.sensor_command.slot_view_width, 1); }},
      {"narrow refused with the ball in reach while normal", [] { agent_record.view_width = 1; ball_at_foot(); },
       [] { return com_change_view(0, 0); }, 0, no_check},
      {"the goalie narrows with the ball in reach",
       [] { agent_record.view_width = 2; agent_record.goalie = 1; ball_at_foot(); },
       [] { return com_change_view(0, 0); }, 1,
       [] { EXPECT_EQ(agent_record.sensor_command.slot_view_width, 0); }},
      {"width above wide", none, [] { return com_change_view(3, 0); }, 0, no_check},
      {"negative width", [] { agent_record.view_width = 2; },
       [] { return com_change_view(-1, 0); }, 0, no_check},
      {"low quality", none, [] { return com_change_view(2, 1); }, 0, no_check},
      {"second view change", [] { com_change_view(2, 0); }, [] { return com_change_view(1, 0); },
       0, no_check},
  };
  for (const auto& c : cases) {
    // Without a reset for each row, the slot filled by one accepted request would refuse the next.
    fresh_cycle();
    // Some rows call a setter here to occupy a slot, so this must follow the reset and precede the
    // request.
    c.before();
    EXPECT_EQ(c.request(), c.accepted) << c.name;
    // A refused request has no slot contents to compare, so those rows assert the return value
    // alone.
    if (c.accepted) c.check();
  }
}

// ---- the catch direction ----

struct CatchDirCase {
  const char* name;
  polar ball;          // relative to the body, degrees
  bool accepted;
  double sent_dir;     // degrees, when accepted
};

// GoogleTest finds this overload by argument type and shows the row's name in a failure instead of
// the raw bytes of the struct.
void PrintTo(const CatchDirCase& c, std::ostream* os) { *os << c.name; }

// The goalie in play_on with no catch ban, the defaults' catch area of
// 2 x 1 m; the records it touches are put back afterwards.
class CatchDirection : public ::testing::TestWithParam<CatchDirCase> {
 protected:
  void SetUp() override {
    // The copies are taken before anything is changed; taken later, they would put this suite's
    // own settings back.
    saved_agent = agent_record;
    saved_field = field;
    saved_link = server_link;
    saved_ban = catchban;
    set_default_server_params();
    agent_record.goalie = 1;
    // A command left in the motor slot would refuse the catch whatever its direction.
    agent_record.motor_command.Command_ID = CMD_NONE;
    field.playmode = PM_PLAY_ON;
    catchban = 0;
  }
  // An accepted row leaves a catch in the motor slot and a ban of 5, both of which would otherwise
  // carry over to the tests that follow.
  void TearDown() override {
    agent_record = saved_agent;
    field = saved_field;
    server_link = saved_link;
    catchban = saved_ban;
  }
  agent_record_t saved_agent;
  field_t saved_field;
  server_link_t saved_link;
  int saved_ban = 0;
};

// A catch toward the ball: one beyond a quarter turn is reached for along
// the nearer edge, and sent only when the ball lies in the area from there.
TEST_P(CatchDirection, BeyondTheRangeOnlyWithTheBallInTheAreaAtItsEdge) {
  const CatchDirCase& c = GetParam();
  field.ball.time = 1;
  // Rows give degrees, while the field and the setters work in radians.
  field.ball.polar = {c.ball.dist, c.ball.dir * deg};
  EXPECT_EQ(com_catch(c.ball.dir * deg), c.accepted ? 1 : 0);
  if (c.accepted) {
    EXPECT_EQ(motor().Command_ID, CMD_CATCH);
    // For a ball at -95 degrees the direction sent is -90, the edge, and not the one asked for.
    EXPECT_NEAR(motor().catch_dir, c.sent_dir * deg, 1e-12);
    EXPECT_EQ(catchban, 5);
  } else {
    // No ban for a catch never sent; the slot is left for another command.
    EXPECT_EQ(motor().Command_ID, CMD_NONE);
    EXPECT_EQ(catchban, 0);
    // One radian is well above the one-degree minimum, so only an occupied slot could refuse this
    // turn.
    EXPECT_EQ(com_turn(1), 1);
  }
}

// From the edge at -90 degrees the ball at (0.9, -172) lies 0.125 m along
// and 0.891 m across (beyond 0.5); at (0.9, -95) 0.897 along and 0.078
// across. At (2.1, -95) it is 2.09 m along, beyond the 2 m.
const CatchDirCase catch_dir_cases[] = {
    {"behind_on_the_right_refused", {0.9, -172}, false, 0},
    {"just_beyond_the_right_edge_sent_at_it", {0.9, -95}, true, -90},
    {"just_beyond_the_left_edge_sent_at_it", {0.9, 95}, true, 90},
    {"behind_on_the_left_refused", {0.9, 172}, false, 0},
    {"beyond_the_edge_and_the_area_length_refused", {2.1, -95}, false, 0},
    {"within_the_range_as_asked", {0.9, 60}, true, 60},
    {"at_the_edge_as_asked", {0.9, -90}, true, -90},
    // Within the range the server reaches where it is asked to.
    {"within_the_range_wherever_the_ball_lies", {5, 60}, true, 60},
};

// The row names become part of the test names, which GoogleTest limits to letters, digits and
// underscores and requires to be unique. Hence the underscores here, where the setter table can
// use spaces.
INSTANTIATE_TEST_SUITE_P(Setters, CatchDirection, ::testing::ValuesIn(catch_dir_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Dash and move share the motor slot, so the move to a valid point is refused as well, and the
// power of 50 from the first call stays untouched.
TEST(Setters, FirstDashOfTheCycleWins) {
  fresh_cycle();
  EXPECT_EQ(com_dash(50), 1);
  EXPECT_EQ(com_dash(80), 0);
  EXPECT_EQ(com_move(0, 0), 0);
  EXPECT_EQ(motor().Command_ID, CMD_DASH);
  EXPECT_EQ(motor().dash_power, 50);
}

TEST(Setters, GoalieMovesAfterACatchAreCounted) {
  fresh_cycle();
  // Moves are counted and limited while this behaviour is the current one.
  agent_record.behave = After_catch;
  for (int move = 1; move <= 3; ++move) {
    // Emptying the slot by hand stands for a new cycle, so the third refusal can come only from
    // the count.
    agent_record.motor_command.Command_ID = CMD_NONE;
    EXPECT_EQ(com_move(-38, 0), move <= 2 ? 1 : 0) << move;
  }
  EXPECT_EQ(moves_after_catch, 3);  // the refused move counts too
  // An off-field move is refused before it is counted.
  agent_record.motor_command.Command_ID = CMD_NONE;
  // The slot is empty again, so the refusal comes from -60 lying past the goal line at -52.5.
  EXPECT_EQ(com_move(-60, 0), 0);
  EXPECT_EQ(moves_after_catch, 3);
}

TEST(Setters, SayStampsTheTextAndWarnsOfBadOnes) {
  fresh_cycle();
  agent_record.current_time = 100;
  // Two stamp characters and the terminating null.
  char stamp[3];
  encode_time(100, stamp);
  log_capture log;
  EXPECT_EQ(Com_Say("123456789"), 1);
  EXPECT_EQ(std::string(agent_record.say_command.say_text), std::string(stamp) + "123456789");
  // Two for the stamp and nine for the text, the longest accepted here; ten characters are refused
  // below.
  EXPECT_EQ(std::strlen(agent_record.say_command.say_text), 11u);
  EXPECT_EQ(Com_Say("abc"), 0);  // slot taken: no line
  // The slot has to be free, or the next two calls would be refused without reaching the warnings
  // under test.
  agent_record.say_command.Command_ID = CMD_NONE;
  EXPECT_EQ(Com_Say("1234567890"), 0);
  EXPECT_EQ(Com_Say(nullptr), 0);
  EXPECT_EQ(agent_record.say_command.Command_ID, CMD_NONE);
  // Comparing the whole log also proves that neither the accepted message nor the one refused for
  // a taken slot wrote a line.
  EXPECT_EQ(log.text(), "WARNING> Com_Say: too long msg.\nWARNING> Com_Say: null msg.\n");
}

}  // namespace
