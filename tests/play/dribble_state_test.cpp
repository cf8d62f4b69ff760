// The dribbling picture: the sector helpers, the global and local task,
// the danger of the opponents in the ten sectors and the dribble rating.
#include "play/dribble_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>

#include "play/play_world.h"
#include "runtime/log_capture.h"
#include "world/helpers.h"

namespace {

constexpr double pi = std::numbers::pi;
constexpr double deg = pi / 180;

// The agent (a midfielder with full stamina) at me facing body_dir, the
// goals seen now, the ball at its feet. From (40, 0) facing +x the
// offense position lies behind the agent, so the global task is the goal
// at (12.5, 0); the danger distance there is 15.595238.
void dribble_scene(point me = {40, 0}, double body_dir = 0) {
  play_world(me, body_dir);
  see_goalposts();
  place_ball(polar2glob({0.5, 0}));
}

// An opponent at the relative (dist, dir) whose velocity is unknown.
player_record& opponent_at(polar where) {
  player_record& o = place_opponent(polar2glob(where));
  o.vel_polar = {0, DIR_ERR};
  return o;
}

int best_sector_of_local_task() { return dir_to_sector(dribble_task.local_task.dir); }

// ---- helpers ----

TEST(DribbleSectors, Wrap10) {
  const struct {
    int n;
    int sector;
  } cases[] = {{0, 0}, {9, 9}, {10, 0}, {13, 3}, {-3, 7}, {-10, 0}, {100, 0}, {-100, 0},
               {101, 0}, {-101, 0}};
  for (const auto& c : cases) EXPECT_EQ(wrap10(c.n), c.sector) << c.n;
}

TEST(DribbleSectors, DirToSector) {
  const struct {
    const char* name;
    double dir;
    int sector;
  } cases[] = {
      {"just right of straight ahead", -0.1, 0},
      {"straight ahead", 0, 0},
      {"the border at 18 degrees belongs to the upper sector", pi / 10, 1},
      {"just short of the border", pi / 10 - 1e-9, 0},
      {"straight behind", pi, 5},
      {"right, 57 degrees", -1.0, 8},
      {"unreduced left turn", 2 * pi + 0.1, 0},
      {"NaN", std::numeric_limits<double>::quiet_NaN(), 0},
      {"huge", 1e300, 0},
      {"unknown direction", DIR_ERR, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(dir_to_sector(c.dir), c.sector) << c.name;
}

TEST(DribbleSectors, SectorToDir) {
  const struct {
    int i;
    double dir;
  } cases[] = {{0, 0}, {1, 36 * deg}, {4, 144 * deg}, {6, -144 * deg}, {8, -72 * deg},
               {-1, -36 * deg}, {13, 108 * deg}, {101, 0}};
  for (const auto& c : cases) EXPECT_NEAR(sector_to_dir(c.i), c.dir, 1e-12) << c.i;
  EXPECT_NEAR(std::fabs(sector_to_dir(5)), pi, 1e-12);
}

TEST(DribbleSetters, WriteTheTask) {
  dribble_scene();
  set_dribble_delay_flag();
  set_dribble_global_task({20, 0.3});
  set_dribble_local_task({4, -0.2});
  EXPECT_EQ(dribble_task.delay_pass, 1);
  EXPECT_DOUBLE_EQ(dribble_task.global_task.dist, 20);
  EXPECT_DOUBLE_EQ(dribble_task.global_task.dir, 0.3);
  EXPECT_DOUBLE_EQ(dribble_task.local_task.dist, 4);
  EXPECT_DOUBLE_EQ(dribble_task.local_task.dir, -0.2);
}

// ---- the picture ----

TEST(DribbleTarget, NoOpponent) {
  dribble_scene();
  dribble_target();
  EXPECT_NEAR(dribble_task.global_task.dist, 12.5, 1e-9);
  EXPECT_NEAR(dribble_task.global_task.dir, 0, 1e-9);
  for (const auto& s : dribble_sector) EXPECT_EQ(s.estimate, 0);
  EXPECT_EQ(best_sector_of_local_task(), 0);
  EXPECT_NEAR(dribble_task.local_task.dist, 7.0, 1e-9);
  EXPECT_NEAR(dribble_task.local_task.dir, 0, 1e-12);
  EXPECT_EQ(dribble_task.fopp, nullptr);
  // Weights at x 40: 0.104, more toward the global task.
  EXPECT_NEAR(dribble_sector[0].weight, 0.354, 1e-12);
  EXPECT_NEAR(dribble_sector[1].weight, 0.254, 1e-12);
  EXPECT_NEAR(dribble_sector[9].weight, 0.254, 1e-12);
  EXPECT_NEAR(dribble_sector[5].weight, 0.104, 1e-12);
  EXPECT_NEAR(estimate_dribble(), 1, 1e-12);
}

TEST(DribbleTarget, OneOpponentAhead) {
  dribble_scene();
  player_record& o = opponent_at({3, 10 * deg});
  dribble_target();
  const double estimates[DRIBBLE_SECTORS] = {0.35092, 0.19296, 0.02547, 0, 0,
                                             0,       0,       0,       0.02149, 0.17351};
  for (int i = 0; i < DRIBBLE_SECTORS; ++i)
    EXPECT_NEAR(dribble_sector[i].estimate, estimates[i], 1e-5) << "sector " << i;
  // The opponent lies in sector 0; its neighbours count it too.
  EXPECT_EQ(dribble_sector[0].count, 1);
  EXPECT_EQ(dribble_sector[1].count, 1);
  EXPECT_EQ(dribble_sector[9].count, 1);
  EXPECT_EQ(dribble_sector[0].fopp, &o);
  EXPECT_NEAR(dribble_sector[0].max, 1.07969, 1e-5);
  EXPECT_EQ(dribble_sector[1].fopp, nullptr);
  EXPECT_EQ(dribble_sector[1].max, 0);

  // Sector 8 beats sector 2 by its lower estimate, both 72 degrees off.
  EXPECT_EQ(best_sector_of_local_task(), 8);
  EXPECT_NEAR(dribble_task.local_task.dist, 7.0, 1e-9);
  EXPECT_NEAR(dribble_task.local_task.dir, -72 * deg, 1e-12);
  EXPECT_EQ(dribble_task.fopp, nullptr);
  EXPECT_NEAR(estimate_dribble(), 0.41766, 1e-5);
}

TEST(DribbleTarget, ChosenOpponentHalvesTheLocalTask) {
  // One opponent far ahead (danger 0.23, too far to spill into the
  // neighbours): straight ahead stays best, and the local task goes half
  // way to him.
  dribble_scene();
  player_record& far = opponent_at({12, 0});
  dribble_target();
  EXPECT_EQ(dribble_sector[1].count, 1);
  EXPECT_EQ(dribble_sector[1].avg, 0);
  EXPECT_EQ(best_sector_of_local_task(), 0);
  EXPECT_EQ(dribble_task.fopp, &far);
  EXPECT_NEAR(dribble_task.local_task.dist, 6, 1e-9);
}

struct DangerCase {
  const char* name;
  int role;
  double dist;  // straight ahead
  int goalie;
  point vel;    // global; a NaN x for an unknown velocity
  double danger;
};

void PrintTo(const DangerCase& c, std::ostream* os) { *os << c.name; }

class DribbleDanger : public ::testing::TestWithParam<DangerCase> {};

TEST_P(DribbleDanger, OfOneOpponent) {
  const DangerCase& c = GetParam();
  dribble_scene();
  test_formation.role = c.role;
  player_record& o = place_opponent(polar2glob({c.dist, 0}), -1,
                                    std::isnan(c.vel.x) ? point{0, 0} : c.vel);
  if (std::isnan(c.vel.x)) o.vel_polar = {0, DIR_ERR};
  o.goalie = c.goalie;
  dribble_target();
  EXPECT_EQ(dribble_sector[0].count, 1);
  EXPECT_NEAR(dribble_sector[0].max, c.danger, 1e-5);
  EXPECT_NEAR(dribble_sector[0].avg, c.danger, 1e-5);
}

constexpr double unknown = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Bands, DribbleDanger,
    ::testing::Values(
        DangerCase{"goalie_inside_catch_area", ROLE_M, 1.5, 1, {unknown, 0}, 2.0},
        DangerCase{"goalie_farther", ROLE_M, 8, 1, {unknown, 0}, 1.117338},
        DangerCase{"defender_near_band", ROLE_D, 2, 0, {unknown, 0}, 1.323529},
        DangerCase{"defender_near_band_opponent_running_at_it", ROLE_D, 2, 0, {-0.5, 0}, 1.373529},
        DangerCase{"defender_near_band_opponent_running_away", ROLE_D, 2, 0, {0.5, 0}, 1.273529},
        DangerCase{"midfielder_near_band", ROLE_M, 3, 0, {unknown, 0}, 1.079689},
        DangerCase{"midfielder_middle_band", ROLE_M, 6, 0, {unknown, 0}, 0.711121},
        DangerCase{"far_band", ROLE_M, 12, 0, {unknown, 0}, 0.230534}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DribbleTarget, OpponentsOutsideTheDangerDistanceOrWithoutDirection) {
  dribble_scene();
  opponent_at({16, 0});  // beyond 15.595
  player_record& unseen = opponent_at({3, 0});
  unseen.polar.dir = DIR_ERR;
  player_record& emptied = opponent_at({3, 0});
  emptied.time = UNKNOWN_TIME;
  dribble_target();
  for (const auto& s : dribble_sector) EXPECT_EQ(s.count, 0);
}

TEST(DribbleTarget, UnknownBodyDirection) {
  dribble_scene();
  opponent_at({22, 0});  // inside 25, outside the 15.6 of a known direction
  agent_record.body_dir = DIR_ERR;
  log_capture log;
  dribble_target();
  for (const auto& s : dribble_sector) EXPECT_DOUBLE_EQ(s.weight, 0.15);
  EXPECT_EQ(dribble_sector[0].count, 1);
  EXPECT_NEAR(dribble_task.global_task.dist, field.opp_goal.polar.dist, 1e-12);
  EXPECT_NEAR(dribble_task.global_task.dir, field.opp_goal.polar.dir, 1e-12);
  if (tracing) {
    EXPECT_NE(log.text().find(" with danger dist 25.00\n"), std::string::npos);
  }
}

TEST(DribbleTarget, LocalTaskKeptOnThePitch) {
  // 5 m straight ahead toward the goal would be x 55.
  dribble_scene({50, 0});
  {
    log_capture log;
    dribble_target();
    const point l = polar2glob(dribble_task.local_task);
    EXPECT_NEAR(l.x, 51.4, 1e-9);
    EXPECT_NEAR(l.y, 0, 1e-9);
    if (tracing) {
      EXPECT_NE(log.text().find("dribble_target: local task not pitch, corrected.\n"),
                std::string::npos);
    }
  }

  // Along the touch line: the offense position (about (33.8, 34.2)) is the
  // global task, 27 degrees left of a body turned 25 degrees right; the
  // sector at 11 degrees (global) takes the local task 15 m out to y 35.9.
  dribble_scene({0, 33}, -25 * deg);
  test_formation.attack_pos = {30, 34};
  dribble_target();
  ASSERT_EQ(best_sector_of_local_task(), 1);
  const point l = polar2glob(dribble_task.local_task);
  EXPECT_NEAR(l.x, 15 * std::cos(11 * deg), 1e-9);
  EXPECT_NEAR(l.y, 32.9, 1e-9);

  // Without the own direction the global point is unknown: left alone.
  dribble_scene({50, 0});
  agent_record.body_dir = DIR_ERR;
  dribble_target();
  EXPECT_NEAR(dribble_task.local_task.dist, 15 * (1 - 0.7 * 50 / 52.5), 1e-9);
}

// Near the opponent's corner the sectors toward the nearer touch line
// weigh more, mirrored below the x axis.
TEST(DribbleTarget, CornerWeights) {
  const struct {
    const char* name;
    point me;
    double body_dir;
    double weights[DRIBBLE_SECTORS];
  } cases[] = {
      // Global task the right post, 91 degrees to the right: sector 7.
      {"upper corner", {40, 20}, pi / 4,
       {0.104, 0.304, 0.284, 0.254, 0.104, 0.104, 0.254, 0.354, 0.254, 0.104}},
      // Global task the left post, 91 degrees to the left: sector 3.
      {"lower corner", {40, -20}, -pi / 4,
       {0.104, 0.104, 0.254, 0.354, 0.254, 0.104, 0.104, 0.254, 0.284, 0.304}},
  };
  for (const auto& c : cases) {
    dribble_scene(c.me, c.body_dir);
    dribble_target();
    for (int i = 0; i < DRIBBLE_SECTORS; ++i)
      EXPECT_NEAR(dribble_sector[i].weight, c.weights[i], 1e-12) << c.name << " sector " << i;
  }
}

TEST(DribbleTarget, TraceOfTheChoice) {
  dribble_scene();
  opponent_at({3, 10 * deg});
  log_capture log;
  dribble_target();
  // What both builds leave: the sector estimates the trace shows and the
  // local task of the sector chosen.
  const double estimates[] = {0.35, 0.19, 0.03, 0.00};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(dribble_sector[i].estimate, estimates[i], 0.005) << i;
  EXPECT_NEAR(dribble_task.local_task.dist, 7.0, 0.005);
  EXPECT_NEAR(dribble_task.local_task.dir, -72 * deg, 1e-9);
  EXPECT_EQ(dribble_task.fopp, nullptr);
  if (!tracing) return;
  const std::string text = log.text();
  for (const char* line : {
           "dribble_target: global task at vector ( 12.50,  0.00 ) and position [ 52.50,  0.00 ] "
           "with danger dist 15.60\n",
           "dribble_target: in 0(  0.0) sector 1 opp's, dangerous (max  1.08, avg  1.08) and "
           "estimate  0.35 with weight  0.35...\n",
           "dribble_target: in 1( 36.0) sector 1 opp's, dangerous (max  0.00, avg  0.98) and "
           "estimate  0.19 with weight  0.25... (c1=1,c2=0)\n",
           "dribble_target: in 2( 72.0) sector 0 opp's, dangerous (max  0.00, avg  0.00) and "
           "estimate  0.03 with weight  0.10... (c1=1,c2=0)\n",
           "dribble_target: in 3(108.0) sector 0 opp's, dangerous (max  0.00, avg  0.00) and "
           "estimate  0.00 with weight  0.10\n",
           "dribble_target: best sector (-72.0) sector 0 opp's, estimate  0.02 with weight  0.10\n",
           "dribble_target: local task at vector (  7.00, -72.00 )\n",
       })
    EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST(DribblePicture, CurrentUntilTheClockOrTheWorldMoves) {
  dribble_scene();
  player_record& o = opponent_at({3, 10 * deg});
  EXPECT_FALSE(dribble_picture_current());
  dribble_target();
  EXPECT_TRUE(dribble_picture_current());
  dribble_task.fopp = &o;
  EXPECT_EQ(dribble_fopp(), &o);

  ++world_revision;  // a see while the clock stands
  EXPECT_FALSE(dribble_picture_current());
  dribble_target();
  EXPECT_TRUE(dribble_picture_current());
  ++agent_record.current_time;
  EXPECT_FALSE(dribble_picture_current());

  dribble_task.fopp = &o;
  o.time = UNKNOWN_TIME;  // compacted away
  EXPECT_EQ(dribble_fopp(), nullptr);
}

// ---- the rating ----

TEST(EstimateDribble, KeeperArea) {
  dribble_scene({48, 0});
  set_dribble_delay_flag();
  EXPECT_EQ(estimate_dribble(), 0);
  EXPECT_EQ(dribble_task.delay_pass, 0);
  EXPECT_EQ(dribble_task.cycle, 0);  // not rebuilt

  // The area's edge belongs to it; without the own direction there is no
  // keeper area.
  dribble_scene({46.725, 0.65 * 14.02});
  EXPECT_EQ(estimate_dribble(), 0);
  dribble_scene({48, 0});
  agent_record.body_dir = DIR_ERR;
  EXPECT_GT(estimate_dribble(), 0);
  EXPECT_EQ(dribble_task.cycle, TEST_TIME);
}

TEST(EstimateDribble, Cases) {
  const struct {
    const char* name;
    point me;
    double stamina;
    double value;
  } cases[] = {
      // Exhausted: nothing before the award; the award (0.46825) and the
      // close-to-goal factor (0.79762) alone.
      {"no stamina, award near the goal", {40, 0}, 55, 0.373488},
      {"no stamina, no award", {0, 0}, 55, 0},
      {"half stamina near the goal", {40, 0}, 165, 0.772298},
      // The band beside the goal mouth gets no award: the small shift to
      // the near post and the close-to-goal factor.
      {"band beside the goal mouth", {40, 7.3}, 4000, 0.802581},
      {"own half, no award", {-20, 0}, 4000, 1},
  };
  for (const auto& c : cases) {
    dribble_scene(c.me);
    agent_record.stamina = c.stamina;
    EXPECT_NEAR(estimate_dribble(), c.value, 1e-5) << c.name;
  }
}

// From (20, 0) at half stamina: 0.5 plus the award 0.0754 x (2 - n) for n
// opponents in the cone toward the global task. They stand 20 m away,
// beyond the danger distance of 16.5, so the sectors stay calm.
TEST(EstimateDribble, AwardByOpponentsInTheCone) {
  const struct {
    const char* name;
    int in_cone;
    bool one_aside;
    double value;
  } cases[] = {
      {"none remembered", 0, false, 0.650794},
      {"one aside only", 0, true, 0.650794},
      {"one in the cone", 1, true, 0.575397},
      {"two in the cone", 2, false, 0.5},
  };
  for (const auto& c : cases) {
    dribble_scene({20, 0});
    agent_record.stamina = 165;
    for (int i = 0; i < c.in_cone; ++i) opponent_at({20, 0.3 * (i + 1)});
    if (c.one_aside) opponent_at({20, pi / 2});
    EXPECT_NEAR(estimate_dribble(), c.value, 1e-5) << c.name;
  }
}

TEST(EstimateDribble, TraceLine) {
  dribble_scene();
  opponent_at({3, 10 * deg});
  log_capture log;
  EXPECT_NEAR(estimate_dribble(), 0.42, 0.005);
  if (!tracing) return;
  const std::string text = log.text();
  EXPECT_EQ(text.rfind("*********** Dribble estimation ***********\n", 0), 0u);
  EXPECT_NE(text.find("estimate_dribble: sum of dangerous =  0.69, after task shift penalty  0.29, "
                      "after one-by-one award  0.52, and after close-to-goal  0.42 and finally "
                      "===>  0.42\n"),
            std::string::npos);
}

}  // namespace
