// The ball near the own goal or in a hurry: "clear ball" to its clearing
// point, "shoot out" away from the own goal around opponents, the clearing
// threshold, and the quick choice between shot, pass and dribble.
#include "play/clearing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "play/draw.h"
#include "play/dribble.h"
#include "play/pass.h"
#include "play/play_world.h"
#include "play/set_plays.h"
#include "play/shooting.h"
#include "runtime/log_capture.h"

namespace {

constexpr double pi = std::numbers::pi;

// A reference to the record's command slot, so each call shows what the last behaviour wrote
// there.
const command_slot& motor() { return agent_record.motor_command; }

// The agent at me facing +x, the goals seen now, the ball at rest 0.5 m
// straight ahead.
void ball_at_foot(point me, double body_dir = 0) {
  // The world comes first: polar2glob turns the ball's place relative to the agent into field
  // coordinates, and for that it needs the agent's own place and direction.
  play_world(me, body_dir);
  see_goalposts();
  place_ball(polar2glob({0.5, 0}));
}

// ---- Clear_ball ----

struct ClearCase {
  point me;
  point q;  // the clearing point
};

// ctest lists a case by where the agent stands, not by a byte dump.
void PrintTo(const ClearCase& c, std::ostream* os) {
  *os << "agent at (" << c.me.x << ", " << c.me.y << ")";
}

class ClearingPoint : public ::testing::TestWithParam<ClearCase> {};

// A kick that goes out at once ends the behaviour: the answer is 1, the next behaviour is
// see_ball, and now_decide, set to 1 beforehand, is cleared.
TEST_P(ClearingPoint, KicksTowardIt) {
  const ClearCase& c = GetParam();
  ball_at_foot(c.me);
  agent_record.now_decide = 1;
  // The body looks along 0, so this field angle is also the angle relative to the body. From (0,
  // 1) to (88.5, 22.44) it is atan2(21.44, 88.5), about 0.238 rad.
  const double dir = std::atan2(c.q.y - c.me.y, c.q.x - c.me.x);
  EXPECT_EQ(Clear_ball(), 1);
  EXPECT_NEAR(shoot_state.vector.dir, dir, 1e-9);
  EXPECT_STREQ(shoot_state.mode, "clearing");
  ASSERT_EQ(motor().Command_ID, CMD_KICK);
  // The ball lies still, so the kick needs no correction for its motion and goes exactly along the
  // wanted vector.
  EXPECT_NEAR(motor().kick_dir, dir, 1e-9);
  EXPECT_EQ(agent_record.behave, see_ball);
  EXPECT_EQ(agent_record.now_decide, 0);
}

// Test names may hold only letters, digits and underscores, so the sign becomes a word and the
// decimal point an underscore: (-31.5, 1) gives "x_minus31_5_y_1". The pairs of coordinates in the
// table differ, which keeps the names unique as gtest demands.
std::string clear_name(const ::testing::TestParamInfo<ClearCase>& info) {
  char name[96];
  auto part = [](double v) {
    char s[32];
    std::snprintf(s, sizeof s, "%s%g", v < 0 ? "minus" : "", std::fabs(v));
    for (char* p = s; *p; ++p)
      if (*p == '.') *p = '_';
    return std::string(s);
  };
  // The strings returned by part live until the end of this statement, long enough for snprintf to
  // copy from their c_str pointers.
  std::snprintf(name, sizeof name, "x_%s_y_%s", part(info.param.me.x).c_str(),
                part(info.param.me.y).c_str());
  return name;
}

// Out to the wing of the own side; in the last 21 m before the opponent
// goal across to the far wing. y = 0 counts as not above 0.
INSTANTIATE_TEST_SUITE_P(
    ByOwnPlace, ClearingPoint,
    ::testing::Values(ClearCase{{-40, 1}, {0, 22.44}}, ClearCase{{-40, 0}, {0, -22.44}},
                      ClearCase{{-40, -1}, {0, -22.44}}, ClearCase{{-31.5, 1}, {26.25, 22.44}},
                      ClearCase{{-31.5, 0}, {26.25, -22.44}}, ClearCase{{-31.5, -1}, {26.25, -22.44}},
                      ClearCase{{-0.01, 1}, {26.25, 22.44}}, ClearCase{{-0.01, 0}, {26.25, -22.44}},
                      ClearCase{{-0.01, -1}, {26.25, -22.44}}, ClearCase{{0, 1}, {88.5, 22.44}},
                      ClearCase{{0, 0}, {88.5, -22.44}}, ClearCase{{0, -1}, {88.5, -22.44}},
                      ClearCase{{31.5, 1}, {88.5, 22.44}}, ClearCase{{31.5, 0}, {88.5, -22.44}},
                      ClearCase{{31.5, -1}, {88.5, -22.44}}, ClearCase{{31.6, 1}, {88.5, -22.44}},
                      ClearCase{{31.6, 0}, {88.5, 22.44}}, ClearCase{{31.6, -1}, {88.5, 22.44}}),
    clear_name);

TEST(ClearBall, PreparingKeepsTheBehaviour) {
  // The ball beside the player rolls back: the strongest kick is weak, so
  // the planner prepares it first.
  play_world({-20, 1}, 0);
  see_goalposts();
  place_ball(polar2glob({1.0, pi / 2}), {-0.3, 0});
  agent_record.behave = Clear_ball;
  agent_record.now_decide = 1;
  // 0 means that the kick is still being prepared. Clear_ball stays the behaviour and now_decide
  // is cleared, so the sequence can go on in the next cycle.
  EXPECT_EQ(Clear_ball(), 0);
  EXPECT_EQ(shoot_state.new_sequence, 0);
  EXPECT_EQ(agent_record.now_decide, 0);
  EXPECT_EQ(agent_record.behave, Clear_ball);
  EXPECT_STREQ(shoot_state.mode, "clearing");
}

TEST(ClearBall, FailedKickAsksForANewChoice) {
  play_world({-20, 1}, 0);
  see_goalposts();
  // At 3 m the ball is out of kicking reach, so no kick can be planned.
  place_ball(polar2glob({3, 0}));
  agent_record.behave = Clear_ball;
  agent_record.now_decide = 1;
  // The answer is 1 here as after a finished kick, so it does not tell the two apart. The failure
  // shows in now_decide left at 1, the unchanged behaviour and the empty motor command.
  EXPECT_EQ(Clear_ball(), 1);
  EXPECT_EQ(agent_record.now_decide, 1);
  EXPECT_EQ(agent_record.behave, Clear_ball);
  EXPECT_EQ(motor().Command_ID, CMD_NONE);
}

TEST(ClearBall, UnknownOwnDirectionDribbles) {
  ball_at_foot({-20, 1});
  // Cleared only after the ball is placed, because placing it needs the direction. Without it the
  // field angle to the clearing point cannot be turned into a kick angle, and the mode checked
  // below is not "clearing".
  agent_record.body_dir = DIR_ERR;
  agent_record.now_decide = 1;
  EXPECT_EQ(Clear_ball(), 1);  // the dribble's answer: its kick was taken
  EXPECT_STREQ(shoot_state.mode, "null");
  EXPECT_EQ(motor().Command_ID, CMD_KICK);
}

// ---- shootout ----

struct OutCase {
  const char* name;
  double body_dir;
  std::function<void()> scene;
  std::vector<long> draws;  // the five draws
  double kick_dir;          // relative to the body
};

// The expected kick starts along the direction away from the own goal and is turned by pi/4 when
// an opponent blocks it, left on an even first draw and right on an odd one. Opponents too near or
// too far do not count. With the goal seen straight ahead at body direction 0.3, straight away
// would point back down the field, so field direction 0 is expected instead, which is -0.3 to the
// body.
TEST(Shootout, KickDirection) {
  const OutCase cases[] = {
      {"no opponent: straight away from the own goal", 0, [] {}, {0, 0, 0, 0, 0}, 0},
      {"opponent 5 m ahead, even draw: turned left", 0, [] { place_opponent({-40, 0}); },
       {2, 1, 1, 1, 1}, pi / 4},
      {"opponent 5 m ahead, odd draw: turned right", 0, [] { place_opponent({-40, 0}); },
       {3, 0, 0, 0, 0}, -pi / 4},
      {"opponent beyond 15 m", 0, [] { place_opponent({-29, 0}); }, {2, 2, 2, 2, 2}, 0},
      {"opponent within the kickable distance", 0, [] { place_opponent({-44.5, 0}); },
       {2, 2, 2, 2, 2}, 0},
      {"opponents along the turn: never beyond pi/3", 0,
       [] {
         // They stand at 0, 45 and 85 degrees: the second blocks the direction reached by the
         // first turn, and the third lies beyond the limit. The kick ends at 60 degrees, however
         // many are in the way.
         for (double a : {0.0, pi / 4, pi / 4 + pi / 4.5})
           place_opponent(polar2glob({5, a}));
       },
       {0, 2, 4, 6, 8}, pi / 3},
      {"the same turned right", 0,
       [] {
         for (double a : {0.0, -pi / 4, -pi / 4 - pi / 4.5})
           place_opponent(polar2glob({5, a}));
       },
       {1, 3, 5, 7, 9}, -pi / 3},
      {"own goal seen straight ahead: global direction 0", 0.3,
       [] { field.our_goal.polar = {7.5, 0}; }, {0, 0, 0, 0, 0}, -0.3},
      {"own goal not seen this cycle: its fixed place", pi / 2,
       [] {
         // The sighting is one cycle old and its direction is set 0.8 rad wrong on purpose. Were
         // it used, the kick would miss the expected -pi/2, which is field direction 0 for a body
         // turned to pi/2.
         field.our_goal.time = TEST_TIME - 1;
         field.our_goal.polar = {7.5, pi / 2 + 0.8};
       },
       {0, 0, 0, 0, 0}, -pi / 2},
  };
  for (const auto& c : cases) {
    ball_at_foot({-45, 0}, c.body_dir);
    // The scene runs after ball_at_foot, since it places opponents relative to the agent and
    // overwrites the goal's record.
    c.scene();
    for (long d : c.draws) queue_random(d);
    queue_random(99);  // the sixth draw is not made
    agent_record.now_decide = 1;
    // Unlike Clear_ball, shootout answers 0 even though its kick went out, and it leaves
    // now_decide at 1 so that a new choice follows.
    EXPECT_EQ(shootout(), 0) << c.name;
    EXPECT_NEAR(shoot_state.vector.dir, c.kick_dir, 1e-9) << c.name;
    EXPECT_EQ(shoot_state.vector.dist, 105) << c.name;
    EXPECT_STREQ(shoot_state.mode, "out") << c.name;
    EXPECT_EQ(agent_record.now_decide, 1) << c.name;
    ASSERT_EQ(motor().Command_ID, CMD_KICK) << c.name;
    EXPECT_EQ(motor().kick_power, 100) << c.name;
    EXPECT_NEAR(motor().kick_dir, c.kick_dir, 1e-9) << c.name;  // the ball lies still
    // Getting 99 back shows that exactly five draws were used, also with no opponent on the field.
    // With fewer, one of the case's own draws would come out here.
    EXPECT_EQ(draw_random(), 99) << c.name;
  }
}

TEST(Shootout, UnknownOwnDirectionDribblesAndAsksAgain) {
  ball_at_foot({-45, 0});
  agent_record.body_dir = DIR_ERR;
  queue_random(5);
  EXPECT_EQ(shootout(), 0);
  EXPECT_EQ(agent_record.now_decide, 1);
  EXPECT_STREQ(shoot_state.mode, "null");
  EXPECT_EQ(motor().Command_ID, CMD_KICK);  // the dribble's
  // The queued 5 is still there, so the way out through the dribble comes before the first draw.
  EXPECT_EQ(draw_random(), 5);
}

TEST(Shootout, Trace) {
  if (!tracing) GTEST_SKIP() << "the quiet build writes no trace";
  ball_at_foot({-45, 0});
  place_opponent({-40, 0});
  for (long d : {2, 0, 0, 0, 0}) queue_random(d);
  log_capture log;
  shootout();
  // rfind with position 0 tests only the start of the log, so whatever the kick itself traces
  // afterwards does not matter. The first draw, 2, is even and gives the turn to +45 degrees.
  EXPECT_EQ(log.text().rfind(" shootout.\n"
                             "Our gate probably on vector=(  7.50, 180.00 ) then kick dir=  0.0\n"
                             "Opponent[0] on kick dir.\n"
                             "New kick dir= 45.0\n"
                             "shootout: final kick dir= 45.0\n",
                             0),
            0u)
      << log.text();
}

// ---- clear_threshold ----

TEST(ClearThreshold, ByDistanceFromTheOwnGoal) {
  struct Case {
    const char* name;
    point me;
    double body_dir;
    double threshold;
  };
  // The threshold is 0.35 up to 16.5 m from the own goal and falls evenly to 0 at 52.5 m: at 34.5
  // m half of the way is left, (52.5 - 34.5) / 36 = 0.5, giving 0.175. An unknown own direction
  // gives 0.2 wherever the agent stands, here even at 2.5 m.
  const Case cases[] = {
      {"own direction unknown", {-50, 0}, DIR_ERR, 0.2},
      {"in front of the own goal", {-45, 3}, 0, 0.35},
      {"16.5 m out", {-36, 0}, 0, 0.35},
      {"34.5 m out", {-18, 0}, 0, 0.175},
      {"52.5 m out", {0, 0}, 0, 0},
      {"in the opponent half", {30, 10}, 0, 0},
  };
  for (const auto& c : cases) {
    play_world(c.me, c.body_dir);
    EXPECT_NEAR(clear_threshold(), c.threshold, 1e-12) << c.name;
  }
}

// ---- choose_ball_action ----

struct RuleCase {
  const char* name;
  // The ratings of shot, dribble and pass, in the order in which ball_action_rule takes them.
  double s, d, p;
  behave_fn chosen;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class BallActionRule : public ::testing::TestWithParam<RuleCase> {};

// The table fixes the ties. A pass must beat the dribble outright but only equal the shot;
// otherwise the shot wins when it is at least as good as the dribble. So 0.5, 0.2, 0.5 passes,
// while 0.5, 0.5, 0.2 shoots.
TEST_P(BallActionRule, Chooses) {
  const RuleCase& c = GetParam();
  EXPECT_EQ(ball_action_rule(c.s, c.d, c.p), c.chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BallActionRule,
    ::testing::Values(RuleCase{"all_zero_shoot", 0, 0, 0, shoot},
                      RuleCase{"pass_above_dribble_shot_better", 0.8, 0.2, 0.6, shoot},
                      RuleCase{"pass_above_dribble_and_shot", 0.3, 0.2, 0.6, pass},
                      RuleCase{"shot_equal_pass_above_dribble_pass", 0.5, 0.2, 0.5, pass},
                      RuleCase{"pass_equal_dribble_dribble_better", 0.3, 0.5, 0.5, dribble},
                      RuleCase{"pass_equal_dribble_shot_better", 0.6, 0.5, 0.5, shoot},
                      RuleCase{"dribble_best", 0.3, 0.6, 0.4, dribble},
                      RuleCase{"dribble_equal_shot_shoot", 0.5, 0.5, 0.2, shoot},
                      RuleCase{"shot_best_over_dribble", 0.7, 0.5, 0.2, shoot}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

TEST(ChooseBallAction, RunsTheWinnerAfresh) {
  // Close to the goal with no goalie and the mouth seen now: the shot
  // rates 1 and beats the dribble.
  ball_at_foot({40, 0});
  agent_record.behave = receive_pass;
  // Starts at 0 so that the new sequence checked below can only come from choose_ball_action
  // setting it before it runs the winner.
  agent_record.now_decide = 0;
  choose_ball_action();
  EXPECT_EQ(agent_record.behave, shoot);
  EXPECT_EQ(shoot_state.new_sequence, 1);  // it saw now_decide set
  EXPECT_STREQ(shoot_state.mode, "std");
  EXPECT_EQ(motor().Command_ID, CMD_KICK);
  // The guard must be released on return, or each later choice would be skipped.
  EXPECT_EQ(choose_guard, 0);

  // Far from the goal the shot rates 0: the dribble wins.
  ball_at_foot({0, 0});
  agent_record.behave = receive_pass;
  choose_ball_action();
  EXPECT_EQ(agent_record.behave, dribble);
  EXPECT_EQ(choose_guard, 0);
  // A second call in the same cycle chooses again.
  agent_record.behave = receive_pass;
  // The behaviour was put back to receive_pass, so finding dribble again proves a new choice and
  // not a leftover of the first call.
  choose_ball_action();
  EXPECT_EQ(agent_record.behave, dribble);
}

TEST(ChooseBallAction, NestedCallDoesNothing) {
  ball_at_foot({40, 0});
  agent_record.behave = receive_pass;
  agent_record.now_decide = 0;
  // Stands for a choice already under way, as when the behaviour it runs asks for another one. The
  // inner call must return at once, or the two could call each other without end.
  choose_guard = 1;
  choose_ball_action();
  EXPECT_EQ(agent_record.behave, receive_pass);
  EXPECT_EQ(agent_record.now_decide, 0);
  EXPECT_EQ(motor().Command_ID, CMD_NONE);
  EXPECT_EQ(shoot_cache.cycle, -1);  // nothing was rated
  // The guard belongs to the outer choice, so the inner call must leave it set.
  EXPECT_EQ(choose_guard, 1);
}

}  // namespace
