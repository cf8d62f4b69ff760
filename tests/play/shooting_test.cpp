// Shooting at the opponent goal: the aim point of the goal mouth, the
// rating of a shot, the behaviour "shoot" by each answer of the kick skill
// and the cross it plays instead when the goalie stands in the way.
#include "play/shooting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "play/draw.h"
#include "play/play_world.h"
#include "runtime/log_capture.h"
#include "runtime/server_params.h"

namespace {

constexpr double pi = std::numbers::pi;

// The agent at (40, 0) facing +x, the goal mouth seen at time, the ball at
// rest 0.5 m straight ahead.
void shot_scene(int goal_seen = TEST_TIME, point me = {40, 0}, double body_dir = 0) {
  // The pose comes first: polar2glob turns (0.5, 0) into a pitch point from where the agent stands
  // and faces, (40.5, 0) by default.
  play_world(me, body_dir);
  see_goalposts(goal_seen);
  place_ball(polar2glob({0.5, 0}));
}

player_record& place_goalie(point pos) {
  player_record& g = place_opponent(pos, 1);
  g.goalie = 1;
  return g;
}

// The global aim point of a shot vector.
point aim(polar v) { return polar2glob(v); }

// ---- shoot_vector ----

struct AimCase {
  const char* name;
  std::function<void()> scene;
  // Global aim point. With the posts at y = -7.01 and 7.01, a reserve of 0.6875 leaves 6.3225, and
  // three cycles of age leave 7.01 - 2.0625 = 4.9475.
  point target;
};

TEST(ShootVector, AimPoint) {
  const AimCase cases[] = {
      {"goalie nearer the right post: the left post, reserve 0.6875",
       [] { shot_scene(); place_goalie({51, 3}); }, {52.5, -6.3225}},
      {"goalie in the middle: equal angles go right",
       [] { shot_scene(); place_goalie({51, 0}); }, {52.5, 6.3225}},
      {"ball rolling across: more reserve by its motion",
       [] {
         shot_scene();
         place_ball(polar2glob({0.5, 0}), {0, 1.0});
         place_goalie({51, 3});
       },
       {52.5, -5.80166071847567}},
      {"far off the x axis: more reserve by the goalie's angle from the post",
       [] {
         shot_scene(TEST_TIME, {50, -20}, pi / 2);
         place_goalie({51, -5});
       },
       {52.5, -1.7044646050534906}},
      {"a post seen by its direction only: its fixed place",
       [] {
         shot_scene();
         field.opp_left_post.polar = {-1, -0.3};
         place_goalie({51, 3});
       },
       {52.5, -6.3225}},
      {"no goalie, mouth seen now and ahead: the goal centre",
       [] { shot_scene(); }, {52.5, 0}},
      {"no goalie, goal seen by its direction only: the fixed goal point",
       [] {
         shot_scene();
         field.opp_goal.polar = {-1, 0.1};
       },
       {52.5, 0}},
      {"no goalie, mouth 3 cycles old: equal posts go left, reserve 3 x 0.6875",
       [] { shot_scene(TEST_TIME - 3); }, {52.5, -4.9475}},
      {"no goalie, old mouth, ball rolling across at 2.0: never beyond the middle",
       [] {
         shot_scene(TEST_TIME - 3);
         place_ball(polar2glob({0.5, 0}), {0, 2.0});
       },
       {52.5, 0}},
      {"no goalie, old mouth, right post nearer",
       [] { shot_scene(TEST_TIME - 3, {40, 5}); }, {52.5, 4.959542949265592}},
  };
  for (const auto& c : cases) {
    // All cases share the cycle TEST_TIME, and within a cycle shoot_vector answers from its cache.
    // Each scene therefore has to start from a world with the cache dropped, or the case would get
    // the aim of the one before.
    c.scene();
    const polar v = shoot_vector();
    const point t = aim(v);
    EXPECT_NEAR(t.x, c.target.x, 1e-9) << c.name;
    EXPECT_NEAR(t.y, c.target.y, 1e-9) << c.name;
    EXPECT_EQ(shoot_cache.cycle, TEST_TIME) << c.name;
  }
}

TEST(ShootVector, FixtureVector) {
  shot_scene();
  place_goalie({51, 3});
  const polar v = shoot_vector();
  // The vector starts at the agent, not at the ball: from (40, 0) to (52.5, -6.3225) it is 12.5 m
  // along and 6.3225 m across, so 14.008 m at -0.4683 rad.
  EXPECT_NEAR(v.dist, 14.008, 5e-4);
  EXPECT_NEAR(v.dir, -0.4683, 5e-5);
}

TEST(ShootVector, ComputedOncePerCycle) {
  shot_scene();
  place_goalie({51, 3});
  const polar first = shoot_vector();
  // Both inputs that move the aim change within the cycle: the ball now rolls across, and the
  // goalie, the only opponent and so record 0, has gone to the other side. An unchanged answer can
  // then come only from the cache.
  place_ball(polar2glob({0.5, 0}), {0, 2.0});
  field.opponents[0].pos = {51, -3};
  log_capture log;
  const polar again = shoot_vector();
  EXPECT_EQ(again.dist, first.dist);
  EXPECT_EQ(again.dir, first.dir);
  if (tracing) {
    EXPECT_EQ(log.text().rfind("shoot_vector: return cached ", 0), 0u);
  }

  agent_record.current_time = TEST_TIME + 1;
  EXPECT_NE(shoot_vector().dir, first.dir);
}

// ---- estimate_shoot ----

struct RatingCase {
  const char* name;
  std::function<void()> scene;
  double rating;
};

TEST(EstimateShoot, Rating) {
  const RatingCase cases[] = {
      {"goalie off the line: the ball's lead beats him",
       [] { shot_scene(); place_goalie({51, 3}); }, 1},
      {"goalie in the middle: rated by distance, angle and timing",
       [] { shot_scene(); place_goalie({51, 0}); }, 0.770346159206907},
      {"goalie behind the player: the ball outruns him",
       [] { shot_scene(); place_goalie({35, 0}); }, 1},
      {"goal beyond Shootable", [] { shot_scene(TEST_TIME, {30, 0}); place_goalie({51, 3}); }, 0},
      {"no goalie, goal mouth seen this cycle", [] { shot_scene(); }, 1},
      {"no goalie, goal mouth 3 cycles old: by distance and angle",
       [] { shot_scene(TEST_TIME - 3); }, 0.8231905031610338},
  };
  for (const auto& c : cases) {
    c.scene();
    EXPECT_NEAR(estimate_shoot(), c.rating, 1e-9) << c.name;
  }
}

TEST(EstimateShoot, TracesTheEstimates) {
  if (!tracing) GTEST_SKIP() << "the quiet build writes no trace";
  shot_scene();
  place_goalie({51, 0});
  log_capture log;
  estimate_shoot();
  const std::string text = log.text();
  // The rating is the weighted sum of the three estimates: 0.62 x 0.30 + 1.00 x 0.25 + 0.75 x 0.45
  // = 0.7735 from these rounded figures, in line with the 0.7703 that Rating expects for the same
  // scene.
  EXPECT_NE(text.find("Estimates: e[0] = 0.62 e[1] = 1.00 e[2] = 0.75 prod = 1.00\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Weights: w[0] = 0.30 w[1] = 0.25 w[2] = 0.45\n"), std::string::npos);
}

// ---- shoot ----

struct ShootCase {
  const char* name;
  std::function<void()> scene;
  // 0 while a preparing kick leaves the shot to a later cycle, 1 when it was kicked, failed or
  // could not be tried. now_decide and new_sequence take the same value in these cases.
  int result;
  int now_decide;
  int new_sequence;
  bool kicked;
};

TEST(Shoot, ByTheAnswerOfTheKickSkill) {
  const ShootCase cases[] = {
      {"one kick at once", [] { place_goalie({51, 3}); }, 1, 1, 1, true},
      {"ball behind, no goalie: the planner prepares",
       [] { place_ball(polar2glob({0.6, pi})); }, 0, 0, 0, true},
      {"ball out of reach", [] { place_ball(polar2glob({3, 0})); place_goalie({51, 3}); }, 1, 1, 1,
       false},
      {"motor slot already taken", [] { place_goalie({51, 3}); com_dash(20); }, 1, 1, 1, false},
  };
  for (const auto& c : cases) {
    shot_scene();
    c.scene();
    agent_record.behave = shoot;
    // Raised beforehand, so the 0 of the preparing case must have been written by shoot.
    agent_record.now_decide = 1;
    // Remembered because a command already in the slot must survive: shoot may find the slot taken
    // but not overwrite it.
    const bool dash_before = agent_record.motor_command.Command_ID == CMD_DASH;
    EXPECT_EQ(shoot(), c.result) << c.name;
    EXPECT_EQ(agent_record.now_decide, c.now_decide) << c.name;
    EXPECT_EQ(shoot_state.new_sequence, c.new_sequence) << c.name;
    EXPECT_STREQ(shoot_state.mode, "std") << c.name;
    EXPECT_EQ(shoot_state.vector.dir, shoot_vector().dir) << c.name;
    EXPECT_EQ(agent_record.motor_command.Command_ID == CMD_KICK, c.kicked) << c.name;
    if (dash_before) {
      EXPECT_EQ(agent_record.motor_command.Command_ID, CMD_DASH) << c.name;
    }
    EXPECT_EQ(agent_record.behave, shoot) << c.name;
  }
}

// The goalie at (44, 0) stands 1.8 m from the line of the shot to the
// right post: two draws in three play the cross instead.
void goalie_near_the_line() {
  shot_scene();
  // Seen from the player at (40, 0), the goalie is 4 m ahead and the shot leaves at 0.468 rad,
  // which puts him 4 x sin 0.468 = 1.8 m off its line.
  place_goalie({44, 0});
  agent_record.behave = shoot;
  agent_record.now_decide = 1;
}

TEST(Shoot, CrossWhenTheGoalieStandsNearTheLine) {
  for (int draw : {1, 2, 5}) {
    goalie_near_the_line();
    // Queued draws come out in order: the first decides between shot and cross, the second goes to
    // the pass.
    queue_rand(draw);
    queue_rand(1);  // the cross pass's own draw: the cross itself
    EXPECT_EQ(shoot(), 0) << draw;
    EXPECT_STREQ(shoot_state.mode, "crossing") << draw;
    EXPECT_EQ(shoot_state.vector.dir, shoot_vector().dir) << draw;
    // Although the ball is kicked, the cross counts as unfinished: the result and now_decide are
    // both 0, unlike after a shot.
    EXPECT_EQ(agent_record.now_decide, 0) << draw;
    EXPECT_EQ(agent_record.motor_command.Command_ID, CMD_KICK) << draw;
    EXPECT_EQ(agent_record.behave, shoot) << draw;
  }
}

TEST(Shoot, ShotOnADrawDivisibleByThree) {
  goalie_near_the_line();
  queue_rand(3);
  queue_rand(7);  // must stay unused
  EXPECT_EQ(shoot(), 1);
  EXPECT_STREQ(shoot_state.mode, "std");
  EXPECT_EQ(agent_record.motor_command.Command_ID, CMD_KICK);
  EXPECT_EQ(agent_record.now_decide, 1);
  // The 7 is still the next draw, so the shot took exactly one.
  EXPECT_EQ(draw_rand(), 7);
}

TEST(Shoot, NoCrossOnceTheBallIsGone) {
  goalie_near_the_line();
  // Same goalie, but the ball is 3 m away and cannot be kicked, so the cross is ruled out before a
  // draw is made.
  place_ball(polar2glob({3, 0}));
  queue_rand(1);
  EXPECT_EQ(shoot(), 1);
  EXPECT_STREQ(shoot_state.mode, "std");
  EXPECT_EQ(agent_record.now_decide, 1);
  EXPECT_EQ(draw_rand(), 1);  // nothing was drawn
}

TEST(Shoot, NeedLineWithTheGoalieOnTheCatchEdge) {
  if (!tracing) GTEST_SKIP() << "the quiet build writes no trace";
  // Aimed at the goal centre (kept from before the goalie came), the
  // goalie 1 m off the line: no distance left for him to run, and the
  // log-only speed needed is the fastest ball.
  shot_scene();
  // Fills the cache with the goal centre (52.5, 0) while no goalie is there; shoot then reuses
  // that line in this cycle. Placing the goalie first would move the aim to a post.
  shoot_vector();
  place_goalie({46, 1});
  // 0 is divisible by three, so the goalie close to the line does not turn the shot into a cross.
  queue_rand(0);
  agent_record.now_decide = 1;
  log_capture log;
  shoot();
  // From the ball at (40.5, 0) to the point of the line nearest the goalie, (46, 0), is 5.50 m.
  EXPECT_NE(log.text().find("To intercept point goalie dist  0.00 ball dist  5.50 and needed ball "
                            "speed  2.70\n"),
            std::string::npos)
      << log.text();
}

// ---- kick_print_params ----

TEST(KickPrintParams, PrintsTheModeOnceThenNull) {
  shot_scene();
  place_goalie({51, 3});
  log_capture log;
  kick_print_params();
  EXPECT_STREQ(shoot_state.mode, "null");
  agent_record.now_decide = 1;
  shoot();
  const std::size_t before = log.text().size();
  kick_print_params();
  EXPECT_STREQ(shoot_state.mode, "null");
  const std::string printed = log.text().substr(before);
  kick_print_params();
  const std::string after = log.text().substr(before + printed.size());
  if (tracing) {
    EXPECT_EQ(log.text().rfind(" on vector (  0.00,  0.00 ) mode null", 0), 0u) << log.text();
    // Distance, then direction in degrees: -0.4683 rad is -26.83.
    EXPECT_EQ(printed, " on vector ( 14.01, -26.83 ) mode std");
    // Printing resets the mode but keeps the vector.
    EXPECT_EQ(after, " on vector ( 14.01, -26.83 ) mode null");
  }
}

}  // namespace
