#include "world/neck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "play/goalie_behaviours.h"
#include "play/pass_estimate.h"
#include "play/play_world.h"
#include "play/race.h"
#include "play/set_plays.h"
#include "link/udp_peer.h"
#include "runtime/commands.h"
#include "runtime/senders.h"
#include "runtime/log_capture.h"
#include "world/tracked.h"

namespace {

constexpr double pi = std::numbers::pi;
constexpr double eps = 1e-9;

int some_behaviour() { return 0; }

struct NeckTest : ::testing::Test {
  void SetUp() override {
    play_world();
    reset_tracked_object();
    agent_record.behave = some_behaviour;
    my_itime = 10;
  }
  static const command_slot& neck() { return agent_record.neck_command; }
  static const command_slot& sensor() { return agent_record.sensor_command; }
  static void new_cycle() {
    agent_record.neck_command.Command_ID = CMD_NONE;
    agent_record.sensor_command.Command_ID = CMD_NONE;
    agent_record.motor_command.Command_ID = CMD_NONE;
  }
};

TEST_F(NeckTest, PossibleToSeeByWidthAndNeckRange) {
  struct sight_case {
    const char* name;
    double dir;
    int width;
    double head;
    int expected;
    double turn;
  };
  // The neck turns at most to pi/2; the cone adds pi/8, pi/4 or pi/2.
  const sight_case cases[] = {
      {"narrow_inside_edge", 1.9, 0, 0, 1, pi / 2},
      {"narrow_beyond_edge", 2.0, 0, 0, 0, 0},
      {"narrow_beyond_edge_left", -2.0, 0, 0, 0, 0},
      {"wide_behind", 3.1, 2, 0, 1, pi / 2},
      {"normal_from_a_turned_neck", 0.2, 1, 1.0, 1, -0.8},
      {"normal_neck_at_its_limit", -2.4, 1, -pi / 2, 0, 0},
  };
  for (const sight_case& c : cases) {
    SCOPED_TRACE(c.name);
    agent_record.head_angle = c.head;
    double turn = 99;
    EXPECT_EQ(is_possible_to_see(c.dir, c.width, &turn), c.expected);
    if (c.expected) {
      EXPECT_NEAR(turn, c.turn, eps);
    } else {
      EXPECT_EQ(turn, 99);
    }
    EXPECT_EQ(is_possible_to_see(c.dir, c.width, nullptr), c.expected);
  }
}

TEST_F(NeckTest, PossibleToSeeTrace) {
  log_capture log;
  double turn = 0;
  is_possible_to_see(2.0, 0, &turn);
  is_possible_to_see(0.5, 1, &turn);
  EXPECT_EQ(log.text(), tracing ? "Is possible to see: shortest turn neck  90.0\n"
                                  "Is possible to see: this turn neck is invalid.\n"
                                  "Is possible to see: second turn neck -90.0\n"
                                  "Is possible to see: object at dir 114.6 with ViewWidth 0 - NO.\n"
                                  "Is possible to see: shortest turn neck  28.6\n"
                                  "Is possible to see: object at dir  28.6 with ViewWidth 1 - YES. "
                                  "And should turn neck on  28.6 degrees.\n"
                                : "");
}

TEST_F(NeckTest, ClearViewChangeEmptiesTheSensorSlot) {
  ASSERT_EQ(com_change_view(2, 0), 1);
  clear_view_change();
  EXPECT_EQ(sensor().Command_ID, CMD_NONE);
  EXPECT_EQ(com_change_view(0, 0), 1);
  EXPECT_EQ(sensor().slot_view_width, 0);
}

// The view changes one cycle asks for, in order, with a withdrawal
// (clear_view_change) between them where -1 stands; the narrowing mark
// the send leaves decides whether this cycle's see may set view flags.
struct view_change_case {
  const char* name;
  int start_width;
  std::initializer_list<int> asked;
  const char* sent;
  int narrowed;
};

void PrintTo(const view_change_case& c, std::ostream* os) { *os << c.name; }

const view_change_case view_change_cases[] = {
    {"narrow_then_wide", 1, {0, -1, 2}, "(change_view wide high)", 0},
    {"wide_then_narrow", 1, {2, -1, 0}, "(change_view narrow high)", 1},
    {"narrow_withdrawn", 1, {0, -1}, "<none>", 0},
    {"narrow_kept", 1, {0}, "(change_view narrow high)", 1},
};

class ViewChangeWithdrawn : public NeckTest, public ::testing::WithParamInterface<view_change_case> {};

TEST_P(ViewChangeWithdrawn, MarksOnlyTheNarrowingSent) {
  const view_change_case& c = GetParam();
  udp_peer peer;
  connection_t* const saved = server_connection;
  server_connection = &peer.conn;
  agent_record.view_width = c.start_width;
  for (int width : c.asked) {
    if (width < 0) {
      clear_view_change();
    } else {
      com_change_view(width, 0);
    }
  }
  send_sensor_command();
  server_connection = saved;
  EXPECT_EQ(peer.next(), c.sent);
  EXPECT_EQ(agent_record.view_narrowed, c.narrowed);
}

INSTANTIATE_TEST_SUITE_P(OneCycle, ViewChangeWithdrawn, ::testing::ValuesIn(view_change_cases),
                         [](const ::testing::TestParamInfo<view_change_case>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(NeckTest, TrackedObjectLastsUntilTheNextSee) {
  place_ball({10, -3});
  set_tracked_object(polar{8, 0.5}, polar{0, 0}, 0);
  change_neck_state();
  EXPECT_EQ(tracked_object.is_ball, 0);
  EXPECT_EQ(neck().Command_ID, CMD_TURN_NECK);
  EXPECT_NEAR(neck().neck_angle, 0.5, eps);

  // A newer see without a new choice of the behaviour: back to the ball.
  new_cycle();
  field.view_time = TEST_TIME + 1;
  change_neck_state();
  EXPECT_EQ(tracked_object.is_ball, 1);
  EXPECT_NEAR(neck().neck_angle, field.ball.polar.dir, eps);
  EXPECT_EQ(tracked_object.time, TEST_TIME + 1);
}

TEST_F(NeckTest, LowBallConfidenceTakesTheNeck) {
  struct conf_case {
    int width;
    int conf;
    bool ball;
  };
  const conf_case cases[] = {{0, 1, true}, {0, 2, false}, {1, 2, true}, {1, 3, false},
                             {2, 3, true}, {2, 4, false}};
  for (const conf_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << " conf " << c.conf);
    SetUp();
    agent_record.view_width = c.width;
    place_ball({10, -3}).conf = c.conf;
    set_tracked_object(polar{8, 0.5}, polar{0, 0}, 0);
    change_neck_state();
    EXPECT_EQ(tracked_object.is_ball, c.ball ? 1 : 0);
  }
}

// A ball never seen (conf 0, no place) gives no direction to look in: the
// behaviour's object is followed, and with none the neck looks straight
// ahead instead of turning to its limit.
TEST_F(NeckTest, BallNeverSeenDoesNotTakeTheNeck) {
  agent_record.head_angle = 0.6;
  set_tracked_object(polar{8, 0.5}, polar{0, 0}, 0);
  change_neck_state();
  EXPECT_EQ(tracked_object.is_ball, 0);
  EXPECT_NEAR(neck().neck_angle, 0.5 - 0.6, eps);

  new_cycle();
  reset_tracked_object();
  com_turn(pi);
  change_neck_state();
  EXPECT_EQ(tracked_object.valid, 0);
  EXPECT_NEAR(neck().neck_angle, -0.6, eps);
}

TEST_F(NeckTest, LookStraightWhileHoldingOrKickingIn) {
  for (behave_fn b : {behave_fn{After_catch}, behave_fn{kickin}}) {
    SetUp();
    agent_record.behave = b;
    agent_record.head_angle = 0.6;
    place_ball({10, -3});
    change_neck_state();
    EXPECT_NEAR(neck().neck_angle, -0.6, eps);
  }
}

TEST_F(NeckTest, NeckFollowsTheTrackedPlayerToItsNextPlace) {
  // A player 10 m ahead running sideways at 1 m/cycle, the agent dashing.
  set_tracked_object(polar{10, 0}, polar{1, pi / 2}, 0);
  place_ball({5, 0});
  com_dash(100);
  change_neck_state();
  // Next cycle he is at (10, 1), the agent at (0.6, 0).
  EXPECT_NEAR(neck().neck_angle, std::atan2(1, 9.4), eps);
  EXPECT_EQ(tracked_object.time, TEST_TIME);
}

TEST_F(NeckTest, KickedTrackedBallIsFollowedWhereTheKickSendsIt) {
  place_ball({0.7, 0});
  set_tracked_object(field.ball.polar, field.ball.vel_polar, 1);
  change_neck_state();
  EXPECT_EQ(neck().Command_ID, CMD_NONE);  // straight ahead: no turn needed

  new_cycle();
  com_kick(100, pi / 2);
  change_neck_state();
  EXPECT_EQ(neck().Command_ID, CMD_TURN_NECK);
  EXPECT_GT(neck().neck_angle, 0.5);
}

TEST_F(NeckTest, HiddenBallWidensTheViewByTheInterceptionTime) {
  struct widen_case {
    int my_time;
    int width_asked;  // -1: no change of view
    double neck;
  };
  // The ball at 2.5 rad, the neck at 0.5: narrow and normal cannot show it.
  const widen_case cases[] = {
      {2, -1, -0.5},         // no budget: look ahead
      {3, 1, -0.5},          // normal is not enough, wide not paid
      {4, 2, pi / 2 - 0.5},  // wide, the neck to its limit
  };
  for (const widen_case& c : cases) {
    SCOPED_TRACE(c.my_time);
    SetUp();
    agent_record.view_width = 0;
    agent_record.head_angle = 0.5;
    my_itime = c.my_time;
    place_ball(polar2glob(polar{15, 2.5}));
    set_tracked_object(field.ball.polar, field.ball.vel_polar, 1);
    change_neck_state();
    if (c.width_asked < 0) {
      EXPECT_EQ(sensor().Command_ID, CMD_NONE);
    } else {
      EXPECT_EQ(sensor().Command_ID, CMD_CHANGE_VIEW);
      EXPECT_EQ(sensor().slot_view_width, c.width_asked);
    }
    EXPECT_NEAR(neck().neck_angle, c.neck, eps);
  }
}

TEST_F(NeckTest, HiddenObjectIsGivenUpForTheBallNearTheBall) {
  agent_record.view_width = 0;
  place_ball({10, 1});
  set_tracked_object(polar{10, 2.5}, polar{0, 0}, 0);
  my_itime = 1;  // at most 1 in a narrow view: no widening for the object
  log_capture log;
  change_neck_state();
  EXPECT_EQ(tracked_object.is_ball, 1);
  EXPECT_NEAR(neck().neck_angle, field.ball.polar.dir, eps);
  EXPECT_EQ(sensor().Command_ID, CMD_NONE);
  if (tracing) {
    EXPECT_NE(log.text().find("Track object: finally object is invalid, set ball and try again.\n"),
              std::string::npos);
  }

  // With time to spare the view is widened for the object instead.
  SetUp();
  agent_record.view_width = 0;
  place_ball({10, 1});
  set_tracked_object(polar{10, 2.5}, polar{0, 0}, 0);
  my_itime = 4;
  change_neck_state();
  EXPECT_EQ(tracked_object.is_ball, 0);
  EXPECT_EQ(sensor().slot_view_width, 2);
}

struct sensor_case {
  const char* name;
  int goalie;
  int width;
  point ball;
  double ball_speed;
  int who_with_ball;
  int asked;  // -1: no change of view
};

void PrintTo(const sensor_case& c, std::ostream* os) { *os << c.name; }

class ViewWidth : public ::testing::TestWithParam<sensor_case> {
 protected:
  void SetUp() override {
    play_world();
    reset_tracked_object();
  }
};

TEST_P(ViewWidth, FollowsTheCriticalDistance) {
  const sensor_case& c = GetParam();
  agent_record.goalie = c.goalie;
  agent_record.view_width = c.width;
  place_ball(c.ball, {c.ball_speed, 0});
  field.who_with_ball = c.who_with_ball;
  change_sensor_state();
  if (c.asked < 0) {
    EXPECT_EQ(agent_record.sensor_command.Command_ID, CMD_NONE);
  } else {
    EXPECT_EQ(agent_record.sensor_command.Command_ID, CMD_CHANGE_VIEW);
    EXPECT_EQ(agent_record.sensor_command.slot_view_width, c.asked);
  }
}

// The ball seen at this see with conf 7. Narrow, field player, a ball
// rolling at 0.5: critdist 3 x 1.5 + 3.7 x 0.5 = 6.35. The goalie whose
// teammate does not hold the ball takes the worst case 3.7 x K: normal
// view, K 3, 11.1 m. Standing at x 0 the field player's wide-up horizon
// is 8 cycles: 7 x 1 + 3.7 = 10.7 m for a still ball.
INSTANTIATE_TEST_SUITE_P(
    Neck, ViewWidth,
    ::testing::Values(
        sensor_case{"narrow_ball_beyond_critdist", 0, 0, {6.4, 0}, 0.5, 12, 1},
        sensor_case{"narrow_ball_inside_critdist", 0, 0, {6.3, 0}, 0.5, 12, -1},
        sensor_case{"normal_ball_near", 0, 1, {2.9, 0}, 0, 12, 0},
        sensor_case{"normal_ball_far", 0, 1, {10.8, 0}, 0, 12, 2},
        sensor_case{"normal_ball_middle", 0, 1, {10.6, 0}, 0, 12, -1},
        sensor_case{"goalie_worst_case_narrows", 1, 1, {10, 0}, 0, 12, 0},
        sensor_case{"goalie_with_teammate_holding", 1, 1, {10, 0}, 0, 8, -1},
        sensor_case{"goalie_ball_in_own_area_never_wide", 1, 1, {-40, 0}, 0, 12, -1},
        sensor_case{"wide_ball_coming_near", 0, 2, {5, 0}, 0, 12, 1},
        sensor_case{"wide_goalie_ball_at_foot", 1, 2, {2.5, 0}, 0, 12, 0},
        sensor_case{"wide_goalie_ball_in_own_area", 1, 2, {-45, 0}, 0, 8, 1},
        sensor_case{"wide_ball_far", 0, 2, {30, 0}, 0, 12, -1},
        sensor_case{"kickable_field_player_normal", 0, 0, {0.5, 0}, 0, 12, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NeckTest, BallAtMyFootWithAnOpponentThereKeepsMeasuring) {
  // Narrow with the ball at the foot: normal, unless an opponent can kick
  // it now; then the critical distance decides, and 0.5 m keeps narrow.
  agent_record.view_width = 0;
  place_ball({0.5, 0});
  player_record& o = place_opponent({1.0, 0});
  OPP = &o;
  opp_itime = 0;
  field.someone_at_ball = 1;
  change_sensor_state();
  EXPECT_EQ(sensor().Command_ID, CMD_NONE);

  opp_itime = 1;
  change_sensor_state();
  EXPECT_EQ(sensor().slot_view_width, 1);
}

TEST_F(NeckTest, UnknownViewWidthIsAnErrorAndAsksForNormal) {
  agent_record.view_width = 5;
  place_ball({20, 0});
  log_capture log;
  change_sensor_state();
  EXPECT_EQ(sensor().slot_view_width, 1);
  EXPECT_EQ(log.text(), tracing ? "ERROR> invalid current sensor state.\n" : "");
}

TEST_F(NeckTest, ConfidenceAtSeeIsKeptBetweenSees) {
  // Seen with conf 7; an older record of the ball with conf 2 later still
  // counts 3 cycles of its own run: 6.35 as at the see.
  agent_record.view_width = 0;
  place_ball({6.4, 0}, {0.5, 0});
  change_sensor_state();
  ASSERT_EQ(sensor().slot_view_width, 1);
  new_cycle();
  place_ball({6.4, 0}, {0.5, 0}, TEST_TIME - 1).conf = 2;
  change_sensor_state();
  EXPECT_EQ(sensor().slot_view_width, 1);
}

struct WithBallTest : NeckTest {
  void SetUp() override {
    NeckTest::SetUp();
    see_goalposts();
  }
  // One call per cycle, each after a see of that cycle.
  static void next_cycle() {
    ++agent_record.current_time;
    field.view_time = field.time = agent_record.current_time;
  }
  static bool looks_at_goal() {
    const polar goal = glob2polar({52.5, 0});
    return std::fabs(tracked_object.pos.dir - goal.dir) < eps &&
           std::fabs(tracked_object.pos.dist - goal.dist) < eps;
  }
  static bool looks_back() { return std::fabs(tracked_object.pos.dist - 9) < eps; }
};

TEST_F(WithBallTest, NearTheGoalTheLookAlternatesBetweenShotAndBackpass) {
  agent_record.pos = {40, 5};
  see_goalposts();
  place_ball({40.5, 5});
  tracked_with_ball();
  EXPECT_TRUE(looks_at_goal());
  next_cycle();
  tracked_with_ball();
  EXPECT_TRUE(looks_back());
  EXPECT_NEAR(tracked_object.pos.dir, -pi / 2, eps);  // y > 0: toward the middle
  next_cycle();
  tracked_with_ball();
  EXPECT_TRUE(looks_at_goal());
  next_cycle();
  tracked_with_ball();
  EXPECT_TRUE(looks_back());
}

TEST_F(WithBallTest, GoalBeyondShootableNeverLooksBack) {
  agent_record.pos = {40, 5};
  see_goalposts();
  test_formation.Shootable = 10;
  place_ball({40.5, 5});
  for (int i = 0; i < 3; ++i) {
    tracked_with_ball();
    EXPECT_EQ(tracked_object.is_ball, 1) << i;
    next_cycle();
  }
}

TEST_F(WithBallTest, GoalSeenOnlyByDirectionIsMeasuredFromItsPlace) {
  // 52.5 m from the goal: not shootable, though its polar distance is -1.
  field.opp_goal.polar.dist = -1;
  place_ball({0.5, 0});
  tracked_with_ball();
  EXPECT_EQ(tracked_object.is_ball, 1);

  agent_record.pos = {40, 5};
  field.opp_goal.polar = {-1, glob2polar({52.5, 0}).dir};
  place_ball({40.5, 5});
  tracked_with_ball();
  EXPECT_EQ(tracked_object.is_ball, 0);
  EXPECT_NEAR(tracked_object.pos.dir, glob2polar({52.5, 0}).dir, eps);
}

TEST_F(WithBallTest, KeeperIsWatchedWhenTheShotIsNear) {
  agent_record.pos = {40, 5};
  see_goalposts();
  place_ball({40.5, 5});
  player_record& keeper = place_opponent({50, 0}, 1, {0, 0.5});
  keeper.goalie = 1;
  tracked_with_ball();
  EXPECT_EQ(tracked_object.is_ball, 0);
  EXPECT_NEAR(tracked_object.pos.dist, keeper.polar.dist, eps);
  EXPECT_NEAR(tracked_object.vel.dist, 0.5, eps);  // seen at this see
}

TEST_F(WithBallTest, PassCandidateIsWatchedByItsReceiversRecord) {
  place_ball({0.5, 0});
  place_teammate({10, 10}, 8);
  pass_candidate1 = pass_task{1, 0, polar{5, 0.1}, 1, 8};
  tracked_with_ball();
  EXPECT_NEAR(tracked_object.pos.dist, std::hypot(10, 10), eps);
  EXPECT_NEAR(tracked_object.pos.dir, pi / 4, eps);

  // Until the next see the chosen look waits: nothing is set again.
  set_tracked_object(polar{1, 1}, polar{0, 0}, 0);
  tracked_with_ball();
  EXPECT_NEAR(tracked_object.pos.dist, 1, eps);

  // A receiver we do not remember: the candidate's own vector.
  next_cycle();
  pass_candidate1.unum = 3;
  tracked_with_ball();
  EXPECT_NEAR(tracked_object.pos.dist, 5, eps);
  EXPECT_NEAR(tracked_object.pos.dir, 0.1, eps);
}

TEST_F(WithBallTest, NearestOpponentThenTheBall) {
  place_ball({0.5, 0});
  player_record& o = place_opponent({5, 2}, 4, {0.3, 0}, TEST_TIME - 1);
  OPP = &o;
  tracked_with_ball();
  EXPECT_NEAR(tracked_object.pos.dist, o.polar.dist, eps);
  EXPECT_NEAR(tracked_object.vel.dist, 0, eps);  // not seen at this see

  OPP = nullptr;
  tracked_with_ball();
  EXPECT_EQ(tracked_object.is_ball, 1);
}

}  // namespace
