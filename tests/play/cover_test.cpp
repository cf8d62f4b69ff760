// The defence behaviours that do not go for the ball: which opponent is the
// most dangerous free one, the point on the line from the ball to the own
// goal, and the marking point with its allowance for his run, its
// corrections by play mode, its pace and its looks at him.
#include "play/cover.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <ostream>
#include <string>

#include "alloc_counter.h"
#include "link/playmode.h"
#include "play/dispatch.h"
#include "play/play_world.h"
#include "play/race.h"
#include "play/set_plays.h"
#include "runtime/log_capture.h"
#include "world/tracked.h"

namespace {

constexpr double pi = std::numbers::pi;
constexpr double deg = pi / 180;

const command_slot& motor() { return agent_record.motor_command; }

int index_of(const player_record* r) {
  return r ? static_cast<int>(r - field.opponents) : -1;
}

// The agent at me, the goals seen now, the ball lying at ball.
void scene(point me, double body_dir, point ball) {
  play_world(me, body_dir);
  see_goalposts();
  place_ball(ball);
}

// ---- get_player_for_cover ----

struct ForCoverCase {
  const char* name;
  std::function<void()> setup;  // after the agent at (-20, 0) facing +x, ball at (-10, 5)
  int allow_behind;
  int allow_ahead;
  polar base;
  int expected;  // index in opponents, -1 none
};

TEST(GetPlayerForCover, OneOpponentPerFilter) {
  const ForCoverCase cases[] = {
      {"behind the agent, behind not allowed", [] { place_opponent({-25, 5}); }, 0, 1, {0, 0}, -1},
      {"behind the agent, behind allowed", [] { place_opponent({-25, 5}); }, 1, 1, {0, 0}, 0},
      {"ahead of the agent, ahead not allowed", [] { place_opponent({-15, -8}); }, 1, 0, {0, 0}, -1},
      {"own direction unknown: no x filter",
       [] {
         place_opponent({-25, 5});
         agent_record.body_dir = DIR_ERR;
       },
       0, 0, {0, 0}, 0},
      {"exactly the passive radius times pressing from base is kept",
       [] { place_opponent({0, 0}); }, 1, 1, {0, 0}, 0},
      {"beyond the radius", [] { place_opponent({0.01, 0}); }, 1, 1, {0, 0}, -1},
      {"the radius counts from base",
       [] { place_opponent({0.01, 0}); }, 1, 1, {1, 0}, 0},
      {"the opponent at the ball (OPP) is skipped",
       [] { OPP = &place_opponent({-15, -8}); }, 1, 1, {0, 0}, -1},
      {"a teammate marks him",
       [] {
         place_opponent({-15, -8});
         place_teammate({-15, -7}, 4);
       },
       1, 1, {0, 0}, -1},
      {"the teammate beside him is TM1, who goes for the ball",
       [] {
         place_opponent({-15, -8});
         TM1 = &place_teammate({-15, -7}, 4);
       },
       1, 1, {0, 0}, 0},
      {"the teammate is TM2 and TM1 is on the other side of the ball",
       [] {
         place_opponent({-15, -8});
         TM2 = &place_teammate({-15, -7}, 4);
         TM1 = &place_teammate({-5, 10}, 5);
       },
       1, 1, {0, 0}, 0},
      {"the teammate is TM2 and TM1 is on the same side of the ball",
       [] {
         place_opponent({-15, -8});
         TM2 = &place_teammate({-15, -7}, 4);
         TM1 = &place_teammate({-14, 10}, 5);
       },
       1, 1, {0, 0}, -1},
      {"TM1 level with the ball counts as behind it, like TM2",
       [] {
         place_opponent({-15, -8});
         TM2 = &place_teammate({-15, -7}, 4);
         TM1 = &place_teammate({-10, 10}, 5);
       },
       1, 1, {0, 0}, -1},
      {"the teammate is nearer to another opponent, so he is free",
       [] {
         place_opponent({-15, -8});
         place_teammate({-15, -5}, 4);
         place_opponent({-15, -4.5});  // marked by that teammate
       },
       1, 1, {0, 0}, 0},
      {"seen only by his direction",
       [] { place_opponent({-15, -8}).polar.dist = UNKNOWN_DIST; }, 1, 1, {0, 0}, -1},
      {"an emptied record", [] { place_opponent({-15, -8}).time = UNKNOWN_TIME; }, 1, 1, {0, 0}, -1},
      {"he controls the ball", [] { place_opponent({-10.5, 5}); }, 1, 1, {0, 0}, -1},
      {"the lower rating wins",
       [] {
         place_opponent({-15, -8});  // 25.237
         place_opponent({-25, 5});   // 19.890
       },
       1, 1, {0, 0}, 1},
      {"a tie goes to the earlier record",
       [] {
         place_opponent({-15, -8});
         place_opponent({-15, -8});
       },
       1, 1, {0, 0}, 0},
  };
  for (const auto& c : cases) {
    scene({-20, 0}, 0, {-10, 5});
    c.setup();
    EXPECT_EQ(index_of(get_player_for_cover(c.base, c.allow_behind, c.allow_ahead)), c.expected)
        << c.name;
  }
}

struct FlankCase {
  const char* name;
  int flank;
  point him;
  bool kept;
};

TEST(GetPlayerForCover, FlankDefenderKeepsToHisSide) {
  const FlankCase cases[] = {
      {"left flank: y above 0 is not his side", FLANK_L, {-25, 0.5}, false},
      {"left flank: y 0 is his", FLANK_L, {-25, 0}, true},
      {"left flank: y below 0 is his", FLANK_L, {-25, -3}, true},
      {"right flank: y below 0 is not his side", FLANK_R, {-25, -0.5}, false},
      {"right flank: y 0 is his", FLANK_R, {-25, 0}, true},
      {"centre: both sides", FLANK_C, {-25, 3}, true},
  };
  for (const auto& c : cases) {
    scene({-30, 0}, 0, {-10, 5});
    test_formation.role = ROLE_D;
    test_formation.flank = c.flank;
    place_opponent(c.him);
    EXPECT_EQ(get_player_for_cover({0, 0}, 1, 1) != nullptr, c.kept) << c.name;
  }
}

TEST(GetPlayerForCover, FlankRuleNeedsTheOwnDirection) {
  // Without it the general rating applies, which keeps both sides.
  scene({-30, 0}, 0, {-10, 5});
  test_formation.role = ROLE_D;
  test_formation.flank = FLANK_L;
  place_opponent({-25, 3});
  agent_record.body_dir = DIR_ERR;
  EXPECT_EQ(index_of(get_player_for_cover({0, 0}, 1, 1)), 0);
}

// ---- the most dangerous opponent ----

// A midfielder at (-20, 0) facing +x, the ball at (-10, 5), A behind the
// agent and B ahead of it; no opponent is at the ball.
void two_opponents() {
  scene({-20, 0}, 0, {-10, 5});
  place_opponent({-25, 5}, 3);   // A
  place_opponent({-15, -8}, 6);  // B
}

TEST(MostDangerous, AroundTheAgentTheNearerToBallAndGoalWins) {
  two_opponents();
  EXPECT_EQ(index_of(get_player_for_cover({0, 0}, 1, 1)), 0);
}

TEST(MostDangerous, BehindTheBallTheAgentIgnoresOpponentsBehindItself) {
  two_opponents();
  EXPECT_EQ(index_of(find_cover_target()), 1);
}

TEST(MostDangerous, RatingsInTheTrace) {
  if (!tracing) GTEST_SKIP() << "the quiet build writes no trace";
  two_opponents();
  log_capture log;
  get_player_for_cover({0, 0}, 1, 1);
  const std::string t = log.text();
  // The general rating is logged negated.
  EXPECT_NE(t.find("0: rating -19.89 it's while most dangerous\n"), std::string::npos) << t;
  EXPECT_NE(t.find("1: rating -25.24\n"), std::string::npos) << t;
}

// A goal seen by its direction only stores the distance -1: the ratings
// measure from the goal's place, as when it is seen with its distance. C,
// next to the ball but far from the goal, would win on a goal taken to lie
// at the agent.
TEST(MostDangerous, OwnGoalSeenByDirectionOnlyIsMeasuredFromItsPlace) {
  two_opponents();
  place_opponent({-12, 3}, 4);  // C: 22.86
  field.our_goal.polar.dist = -1;
  log_capture log;
  EXPECT_EQ(index_of(get_player_for_cover({0, 0}, 1, 1)), 0);
  if (tracing) {
    const std::string t = log.text();
    EXPECT_NE(t.find("0: rating -19.89 it's while most dangerous\n"), std::string::npos) << t;
    EXPECT_NE(t.find("1: rating -25.24\n"), std::string::npos) << t;
    EXPECT_NE(t.find("2: rating -22.86\n"), std::string::npos) << t;
  }
}

TEST(MostDangerous, LeftFlankDefenderPrefersTheOneNearerItsGoalLine) {
  scene({-30, -10}, 0, {-10, 5});
  test_formation.role = ROLE_D;
  test_formation.flank = FLANK_L;
  place_opponent({-20, -10});
  place_opponent({-30, -5});
  place_opponent({-40, 3});
  log_capture log;
  EXPECT_EQ(index_of(get_player_for_cover({0, 0}, 1, 1)), 1);
  if (tracing) {
    const std::string t = log.text();
    // The flank rating is logged as it is.
    EXPECT_NE(t.find("0: rating -82.65 it's while most dangerous\n"), std::string::npos) << t;
    EXPECT_NE(t.find("1: rating -133.97 it's while most dangerous\n"), std::string::npos) << t;
    EXPECT_NE(t.find("2: not mine side.\n"), std::string::npos) << t;
  }
}

// Nobody within reach around the agent: the search moves to a point by
// where the agent, the ball and its defence point D stand. The cover
// radius is 2 m (passive radius 20 x pressing 0.1) and the active radius
// 1 m, so that no opponent takes part in the defence averages: with the
// ball known, Calc_defense_pos(p) is p moved a quarter of the way to the
// ball (at most 5 m). PlayStyle 0 puts the base on the attack point, so
// D is that of (0, 0) and the row "every other case" that of the defence
// point (-10, 0). One opponent stands at the point of the row; the others
// at the points of the rows nearest to it.
struct FallbackCase {
  const char* name;
  int role;
  point me;
  point ball;
  point defence;
  point attack;
  point expected;   // the opponent the search must find
  point others[2];  // opponents at the other candidate points
};

void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.name; }

class CoverFallback : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(CoverFallback, SearchesAroundThePointOfItsRow) {
  const FallbackCase& c = GetParam();
  scene(c.me, 0, c.ball);
  test_formation.role = c.role;
  test_formation.active_radius = 1;
  test_formation.passive_radius = 20;
  test_formation.Pressing = 0.1;
  test_formation.PlayStyle = 0;
  test_formation.defence_pos = c.defence;
  test_formation.attack_pos = c.attack;
  place_opponent(c.others[0], 2);
  place_opponent(c.others[1], 3);
  place_opponent(c.expected, 4);
  EXPECT_EQ(index_of(find_cover_target()), 2);
}

INSTANTIATE_TEST_SUITE_P(
    SixRows, CoverFallback,
    ::testing::Values(
        // D (5.26, 1.58) ahead of agent and ball: around the agent's own
        // defence point (-12.5, -2).
        FallbackCase{"behind_D_with_the_ball_behind_it_own_defence_point", ROLE_M, {-10, -6},
                     {-20, 10}, {-10, 6}, {10, 0}, {-12.5, -2}, {{5.2566, 1.5811}, {-12.5, 7}}},
        // D (2.5, 0) behind the ball: around the agent itself, where an
        // opponent behind it was left out of the first search (the agent
        // is far behind the ball).
        FallbackCase{"behind_D_with_the_ball_ahead_the_own_position", ROLE_M, {-20, 0}, {10, 0},
                     {-10, 6}, {0, 0}, {-21, 0.5}, {{2.5, 0}, {-15, 0}}},
        FallbackCase{"defender_ahead_of_D_the_ball_ahead_of_D", ROLE_D, {10, 0}, {20, 10},
                     {-10, 0}, {0, 0}, {4.4721, 2.2361}, {{-5.2566, 1.5811}, {12.5, 2.5}}},
        FallbackCase{"defender_ahead_of_D_the_ball_behind_it_the_defence_point", ROLE_D,
                     {10, 0}, {-20, 10}, {-10, 0}, {0, 0}, {-12.5, 2.5},
                     {{-4.4721, 2.2361}, {5.2566, 1.5811}}},
        FallbackCase{"forward_ahead_of_D_whatever_the_ball", ROLE_F, {10, 0}, {-20, 10},
                     {-10, 0}, {0, 0}, {-4.4721, 2.2361}, {{-12.5, 2.5}, {5.2566, 1.5811}}},
        // D (-0.125, 2.5) a little ahead of the ball in x.
        FallbackCase{"midfielder_with_the_ball_within_the_active_radius_behind_D", ROLE_M,
                     {10, 0}, {-0.5, 10}, {-10, 0}, {0, 0}, {-0.125, 2.5},
                     {{-7.625, 2.5}, {7.375, 2.5}}},
        FallbackCase{"defender_there_the_defence_point", ROLE_D, {10, 0}, {-0.5, 10}, {-10, 0},
                     {0, 0}, {-7.625, 2.5}, {{-0.125, 2.5}, {7.375, 2.5}}},
        FallbackCase{"midfielder_with_the_ball_far_behind_D_the_defence_point", ROLE_M, {10, 0},
                     {-20, 10}, {-10, 0}, {0, 0}, {-12.5, 2.5},
                     {{-4.4721, 2.2361}, {5.2566, 1.5811}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FindCoverTarget, NobodyNearTheAgentSearchesNearTheDefencePoint) {
  // Far ahead of everybody: opponents are searched around the defence
  // point, which the forward's table row gives.
  scene({30, 0}, 0, {-10, 5});
  test_formation.role = ROLE_F;
  test_formation.passive_radius = 10;
  place_opponent({-12, 3});
  player_record* r = find_cover_target();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(index_of(r), 0);
}

// ---- cover_zone: the allowance for his run ----

// A midfielder marking t, who was seen last cycle; the ball far ahead of
// him. y_sign mirrors the scene.
void marking_scene(double body_dir, double y_sign) {
  scene({-25, 10 * y_sign}, body_dir, {-5, 10 * y_sign});
  place_opponent({-20, 15 * y_sign}, 8, {0, 0}, TEST_TIME - 1);
}

struct AllowanceCase {
  const char* name;
  double body_dir;
  double y_sign;
  double dir_deg;  // global direction of the allowance
};

void PrintTo(const AllowanceCase& c, std::ostream* os) { *os << c.name; }

class Allowance : public ::testing::TestWithParam<AllowanceCase> {};

TEST_P(Allowance, RunsTowardTheOwnGoalWhateverTheBody) {
  const AllowanceCase& c = GetParam();
  marking_scene(c.body_dir, c.y_sign);
  cover_zone();
  ASSERT_EQ(cover_print.valid, 1);
  // Between opponent and ball, 1 m from him; the rest is the allowance.
  const point t = {-20, 15 * c.y_sign};
  const double ob = std::atan2(10 * c.y_sign - t.y, -5 - t.x);
  const point P = cover_print.x_point;
  const double ax = P.x - t.x - std::cos(ob);
  const double ay = P.y - t.y - std::sin(ob);
  EXPECT_NEAR(std::hypot(ax, ay), 0.3354, 1e-4);
  EXPECT_NEAR(std::atan2(ay, ax) / deg, c.dir_deg, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    BothSides, Allowance,
    ::testing::Values(AllowanceCase{"body_0", 0, 1, -173.42},
                      AllowanceCase{"body_half_pi", pi / 2, 1, -173.42},
                      AllowanceCase{"mirrored_body_0", 0, -1, 173.42},
                      AllowanceCase{"mirrored_body_minus_half_pi", -pi / 2, -1, 173.42}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CoverZone, OpponentSeenRunningIsFollowedAlongHisHead) {
  marking_scene(0, 1);
  player_record& t = field.opponents[0];
  t.time = TEST_TIME;
  t.head_dir = norm_angle(pi / 2 - t.polar.dir);  // global +y
  t.vel_polar = {0.5, 0};
  cover_zone();
  const double ob = std::atan2(10 - 15, -5 + 20);
  const point P = cover_print.x_point;
  // Three cycles of the normal view at full speed along +y.
  EXPECT_NEAR(P.x - (-20 + std::cos(ob)), 0, 1e-9);
  EXPECT_NEAR(P.y - (15 + std::sin(ob)), 3, 1e-9);
}

// ---- cover_zone: the cover vector by role ----

struct RoleCase {
  const char* name;
  int role;
  int view_width;
  point me;
  point t;
  point ball;
  double length;
  double dir_deg;  // global direction from t
  bool goal_by_direction = false;  // the own goal seen without its distance
};

void PrintTo(const RoleCase& c, std::ostream* os) { *os << c.name; }

class CoverVector : public ::testing::TestWithParam<RoleCase> {};

// Scenes with the ball 20 m or more ahead of t in x: no allowance for his
// run, so the point is t plus the cover vector.
// A: t (-45, 25), ball (-25, -20): ball and goal 40.66 degrees apart.
// B: t (-30, 0), ball (-5, 10): 158.20 degrees apart.
TEST_P(CoverVector, FromTheOpponent) {
  const RoleCase& c = GetParam();
  scene(c.me, 0, c.ball);
  if (c.goal_by_direction) field.our_goal.polar.dist = -1;
  test_formation.role = c.role;
  agent_record.view_width = c.view_width;
  place_opponent(c.t, 8);
  cover_zone();
  ASSERT_EQ(cover_print.valid, 1);
  const point P = cover_print.x_point;
  EXPECT_NEAR(std::hypot(P.x - c.t.x, P.y - c.t.y), c.length, 1e-9);
  EXPECT_NEAR(std::atan2(P.y - c.t.y, P.x - c.t.x) / deg, c.dir_deg, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    ByRole, CoverVector,
    ::testing::Values(
        RoleCase{"defender_in_penalty_area_between_him_and_goal", ROLE_D, 1, {-45, 15}, {-45, 25},
                 {-25, -20}, 3, -106.6992},
        RoleCase{"sweeper_narrow_view_between_him_and_goal", ROLE_S, 0, {-45, 15}, {-45, 25},
                 {-25, -20}, 2, -106.6992},
        RoleCase{"defender_outside_area_ball_turned_toward_goal", ROLE_D, 1, {-45, 22},
                 {-45, 25}, {-25, -20}, 1.5, -91.0375},
        RoleCase{"sweeper_wide_angle_turned_by_25_degrees", ROLE_S, 1, {-32, 5}, {-30, 0},
                 {-5, 10}, 1.5, 46.8014},
        RoleCase{"midfielder_wide_angle_between_him_and_ball", ROLE_M, 1, {-32, 5}, {-30, 0},
                 {-5, 10}, 1, 21.8014},
        RoleCase{"midfielder_narrow_angle_near_ball", ROLE_M, 1, {-45, 22}, {-45, 25},
                 {-25, -20}, 1.5, -78.2360},
        RoleCase{"forward_between_him_and_ball", ROLE_F, 1, {-45, 22}, {-45, 25}, {-25, -20}, 1,
                 -66.0375},
        RoleCase{"goalie_near_goal_side", ROLE_G, 1, {-45, 22}, {-45, 25}, {-25, -20}, 1,
                 -94.5007},
        RoleCase{"defender_between_him_and_goal_seen_by_direction_only", ROLE_D, 1, {-45, 15},
                 {-45, 25}, {-25, -20}, 3, -106.6992, true},
        RoleCase{"goalie_near_goal_side_seen_by_direction_only", ROLE_G, 1, {-45, 22},
                 {-45, 25}, {-25, -20}, 1, -94.5007, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CoverZone, InTheOwnPenaltyAreaTheLookPeriodIsShorter) {
  // Wide view: 4 cycles, 2 in the own penalty area.
  scene({-45, 5}, 0, {-25, -25});
  test_formation.role = ROLE_D;
  agent_record.view_width = 2;
  place_opponent({-45, 10}, 8);  // ball 20 m ahead in x: no allowance
  cover_zone();
  const point P = cover_print.x_point;
  EXPECT_NEAR(std::hypot(P.x + 45, P.y - 10), 2, 1e-9);
}

// ---- cover_zone: corrections of the point ----

// A midfielder at (-5, 5) marking t at (8, 5); the ball at the centre.
void kickoff_scene() {
  scene({-5, 5}, 0, {0, 0});
  place_opponent({8, 5}, 8);
}

TEST(CoverZone, KickOffPullsThePointBackToTheHalfwayLine) {
  kickoff_scene();
  cover_zone();
  const point open = cover_print.x_point;
  ASSERT_GT(open.x, 0);
  for (int mode : {PM_KICK_OFF_L, PM_KICK_OFF_R}) {
    kickoff_scene();
    field.playmode = mode;
    cover_zone();
    EXPECT_EQ(cover_print.x_point.x, 0) << mode;
    EXPECT_NEAR(cover_print.x_point.y, open.y, 1e-9) << mode;
  }
}

TEST(CoverZone, OffsideAwarePlayerStaysThreeMetresBehindTheLine) {
  kickoff_scene();
  cover_zone();
  const point open = cover_print.x_point;
  for (double line : {open.x - 1, open.x + 1}) {
    kickoff_scene();
    test_formation.offside_aware = 1;
    field.offside_line = line;
    cover_zone();
    EXPECT_NEAR(cover_print.x_point.x, line < open.x ? line - 3 : open.x, 1e-9) << line;
    EXPECT_NEAR(cover_print.x_point.y, open.y, 1e-9) << line;
  }
}

struct SetPlayCase {
  const char* name;
  point ball;
  point expected;
};

void PrintTo(const SetPlayCase& c, std::ostream* os) { *os << c.name; }

class SetPlayDistance : public ::testing::TestWithParam<SetPlayCase> {};

TEST_P(SetPlayDistance, PointNearTheRestartMovesAway) {
  const SetPlayCase& c = GetParam();
  scene({c.ball.x - 6, c.ball.y + 2 * (c.ball.y >= 0 ? -1 : 1)}, 0, c.ball);
  place_opponent({c.ball.x - 1.5, c.ball.y}, 8);
  field.playmode = PM_FREE_KICK_R;
  setplay_ball_known = 1;
  setplay_ball_pos = c.ball;
  cover_zone();
  EXPECT_NEAR(cover_print.x_point.x, c.expected.x, 1e-4);
  EXPECT_NEAR(cover_print.x_point.y, c.expected.y, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    ByRestartPlace, SetPlayDistance,
    ::testing::Values(
        SetPlayCase{"midfield_onto_the_goal_line_11_m_back", {-20, 10}, {-31, 6.6154}},
        SetPlayCase{"near_the_side_line_11_m_toward_the_middle", {10, 30}, {-12.9167, 19}},
        SetPlayCase{"crossing_at_the_origin_counts_as_none", {11, 0}, {0, -11}},
        SetPlayCase{"before_the_own_goal_3_m_back", {-35, 10}, {-38, -1}},
        SetPlayCase{"before_the_own_goal_mirrored", {-35, -10}, {-38, 1}},
        SetPlayCase{"just_outside_the_own_third", {-31.4, 0}, {-42.4, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CoverZone, SetPlayRuleOnlyOutsidePlayOn) {
  scene({-26, 8}, 0, {-20, 10});
  place_opponent({-21.5, 10}, 8);
  setplay_ball_known = 1;
  setplay_ball_pos = {-20, 10};
  cover_zone();
  EXPECT_LT(point_distance(cover_print.x_point, setplay_ball_pos), 11);
}

// ---- cover_zone: pace ----

struct PaceCase {
  const char* name;
  int role;
  int playmode;
  double stamina;
  point me;
  point t;
  point ball;
  double pace;  // as the dash power / max_power
};

void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

// The agent facing the cover point dashes at pace x max_power.
void pace_scene(const PaceCase& c, double body_dir) {
  scene(c.me, body_dir, c.ball);
  test_formation.role = c.role;
  agent_record.stamina = c.stamina;
  field.playmode = c.playmode;
  field.offside_line = -30;
  place_opponent(c.t, 8);
}

class CoverPace : public ::testing::TestWithParam<PaceCase> {};

TEST_P(CoverPace, DashesAtIt) {
  const PaceCase& c = GetParam();
  pace_scene(c, 0);
  cover_zone();
  const point P = cover_print.x_point;
  pace_scene(c, std::atan2(P.y - c.me.y, P.x - c.me.x));
  EXPECT_EQ(cover_zone(), 0);
  EXPECT_NEAR(cover_print.x_point.x, P.x, 1e-9);
  ASSERT_EQ(motor().Command_ID, CMD_DASH);
  EXPECT_NEAR(motor().dash_power / 100, c.pace, 1e-4);
}

// Stamina 2000 allows 0.4786 m per cycle, 3000 0.7393, 1300 0.2961.
INSTANTIATE_TEST_SUITE_P(
    InOrder, CoverPace,
    ::testing::Values(
        PaceCase{"play_on_full_speed_behind_him", ROLE_M, PM_PLAY_ON, 4000, {-10, 0}, {-16, -5},
                 {-30, 5}, 1},
        PaceCase{"beyond_the_offside_line_full_speed_before_the_forward_rule", ROLE_F,
                 PM_FREE_KICK_R, 2000, {-20, 0}, {-14, 6}, {-12, 10}, 1},
        PaceCase{"beyond_the_offside_line_then_the_ball_far_ahead", ROLE_F, PM_FREE_KICK_R, 2000,
                 {-20, 0}, {-14, 6}, {-5, 10}, 0.47857},
        PaceCase{"forward_ball_in_own_half_tired", ROLE_F, PM_FREE_KICK_R, 2000, {-31, 0},
                 {-25, 6}, {-23, 10}, 0.047857},
        PaceCase{"forward_ball_in_own_half_rested", ROLE_F, PM_FREE_KICK_R, 3000, {-31, 0},
                 {-25, 6}, {-23, 10}, 0.73929},
        PaceCase{"low_stamina_midfielder_creeps", ROLE_M, PM_PLAY_ON, 1300, {-20, 0}, {-14, 6},
                 {-12, 10}, 0.029607},
        PaceCase{"low_stamina_defender_keeps_up", ROLE_D, PM_PLAY_ON, 1300, {-20, 0}, {-14, 6},
                 {-12, 10}, 0.26646},
        PaceCase{"defender_between_goal_and_ball_runs_whatever_the_stamina", ROLE_D, PM_PLAY_ON,
                 1300, {-10, 0}, {-16, -5}, {-30, 5}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CoverZone, PaceByTheWayLeftToTheBall) {
  // Behind him in x but far from the ball: slower than full speed, by the
  // share of the way to the point against the ball's way to it.
  const PaceCase c{"", ROLE_M, PM_PLAY_ON, 4000, {-20, 0}, {-17, 2}, {-14, 30}, 0};
  pace_scene(c, 0);
  cover_zone();
  const point P = cover_print.x_point;
  pace_scene(c, std::atan2(P.y - c.me.y, P.x - c.me.x));
  cover_zone();
  const double cp = point_distance(P, c.me);
  const double bc = point_distance(P, c.ball);
  ASSERT_EQ(motor().Command_ID, CMD_DASH);
  EXPECT_NEAR(motor().dash_power / 100, cp * 2.7 / (bc + 0.1), 1e-9);
  EXPECT_LT(motor().dash_power, 100);
}

// ---- cover_zone: the neck ----

struct NeckCase {
  int view_width;
  int age;        // cycles since he was seen
  int since;      // cycles since the last look at him
  double ball;    // distance of the ball straight ahead
  bool looks_at_him;
};

void PrintTo(const NeckCase& c, std::ostream* os) {
  *os << "width " << c.view_width << " age " << c.age << " since " << c.since << " ball "
      << c.ball;
}

class CoverNeck : public ::testing::TestWithParam<NeckCase> {};

std::string neck_name(const ::testing::TestParamInfo<NeckCase>& info) {
  const NeckCase& c = info.param;
  const char* width[] = {"narrow", "normal", "wide"};
  char name[80];
  std::snprintf(name, sizeof name, "%s_age_%d_since_%d_ball_%dcm", width[c.view_width], c.age,
                c.since, static_cast<int>(c.ball * 100 + 0.5));
  return name;
}

TEST_P(CoverNeck, LooksAtHimNowAndThen) {
  const NeckCase& c = GetParam();
  scene({-20, 0}, 0, {-20 + c.ball, 0});
  agent_record.view_width = c.view_width;
  place_opponent({-14, 6}, 8, {0, 0}, TEST_TIME - c.age);
  ltt = TEST_TIME - c.since;
  cover_zone();
  ASSERT_EQ(tracked_object.valid, 1);
  EXPECT_EQ(tracked_object.is_ball, c.looks_at_him ? 0 : 1);
  EXPECT_EQ(ltt, c.looks_at_him ? TEST_TIME : TEST_TIME - c.since);
  if (c.looks_at_him) {
    EXPECT_NEAR(tracked_object.pos.dist, std::hypot(6, 6), 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(
    ByViewWidth, CoverNeck,
    ::testing::Values(NeckCase{0, 2, 0, 10, true}, NeckCase{0, 1, 3, 10, true},
                      NeckCase{0, 1, 2, 10, false}, NeckCase{0, 2, 3, 1.3, false},
                      NeckCase{0, 2, 3, 1.4, true}, NeckCase{1, 3, 0, 10, true},
                      NeckCase{1, 2, 4, 10, false}, NeckCase{1, 2, 5, 10, true},
                      NeckCase{1, 3, 5, 2.6, false}, NeckCase{2, 4, 0, 10, true},
                      NeckCase{2, 3, 6, 10, false}, NeckCase{2, 3, 7, 10, true},
                      NeckCase{2, 4, 7, 4.0, false}),
    neck_name);

// ---- cover_zone: other outcomes ----

TEST(CoverZone, NoTargetDefendsThePosition) {
  scene({-20, 0}, 0, {-10, 5});
  agent_record.now_decide = 1;
  EXPECT_EQ(cover_zone(), 0);
  EXPECT_EQ(cover_print.valid, 1);
  EXPECT_STREQ(cover_print.text, "no targets - defense.");
}

TEST(CoverZone, ClearsTheChoiceWhileUnderWay) {
  marking_scene(0, 1);
  agent_record.now_decide = 1;
  EXPECT_EQ(cover_zone(), 0);
  EXPECT_EQ(agent_record.now_decide, 0);
  EXPECT_EQ(std::string(cover_print.text).rfind("x_point (", 0), 0u) << cover_print.text;
}

TEST(CoverZone, AtThePointAsksForANewChoice) {
  // The agent stands on the point it would go to.
  marking_scene(0, 1);
  cover_zone();
  const point P = cover_print.x_point;
  marking_scene(0, 1);
  agent_record.pos = P;
  place_ball({-5, 10});
  field.opponents[0].polar = glob2polar({-20, 15});
  see_goalposts();
  EXPECT_EQ(cover_zone(), 1);
  EXPECT_EQ(agent_record.now_decide, 1);
}

TEST(CoverZone, AllocatesNothing) {
  marking_scene(0, 1);
  cover_zone();
  marking_scene(0, 1);
  const std::size_t before = heap_allocations();
  cover_zone();
  EXPECT_EQ(heap_allocations(), before);
}

TEST(CoverZonePrint, WritesThePendingTextOnce) {
  play_world();
  log_capture log;
  cover_zone_print_params();
  cover_print_label("no targets - defense.");
  cover_zone_print_params();
  cover_zone_print_params();
  EXPECT_EQ(cover_print.valid, 0);
  EXPECT_STREQ(cover_print.text, "");
  if (tracing) {
    EXPECT_EQ(log.text(), "no targets - defense.");
  }
}

TEST(CoverPrint, PointText) {
  play_world({-20, 0}, pi / 2);
  cover_print_point({-20, 5});
  EXPECT_EQ(cover_print.valid, 1);
  EXPECT_STREQ(cover_print.text, "x_point (-20.00, 5.00) at ( 5.00, 0.00`) ");
}

// ---- observing_2 ----

// Looking around while nobody needs covering; as soon as someone does, one
// run of "cover zone" and a new choice.
TEST(Observing2, HandsOverToCoverZoneOnceSomeoneIsFree) {
  marking_scene(0, 1);
  cover_zone();
  const point P = cover_print.x_point;
  const command_slot alone = motor();
  ASSERT_NE(alone.Command_ID, CMD_NONE);

  marking_scene(0, 1);
  agent_record.behave = observing_2;
  agent_record.now_decide = 0;
  EXPECT_EQ(observing_2(), 1);
  EXPECT_EQ(agent_record.now_decide, 1);
  EXPECT_EQ(agent_record.behave, observing_2);  // the next choice replaces it
  ASSERT_EQ(cover_print.valid, 1);
  EXPECT_NEAR(cover_print.x_point.x, P.x, 1e-9);
  EXPECT_NEAR(cover_print.x_point.y, P.y, 1e-9);
  EXPECT_EQ(motor().Command_ID, alone.Command_ID);
  EXPECT_DOUBLE_EQ(motor().dash_power, alone.dash_power);
  EXPECT_DOUBLE_EQ(motor().turn_moment, alone.turn_moment);
  // Its own look-around (the wide view) did not run.
  EXPECT_NE(agent_record.sensor_command.Command_ID, CMD_CHANGE_VIEW);
}

// ---- cover_gate ----

struct GateCase {
  const char* name;
  point me;
  point ball;
  point expected;
};

void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

class GatePoint : public ::testing::TestWithParam<GateCase> {};

TEST_P(GatePoint, OnTheLineFromBallToGoal) {
  const GateCase& c = GetParam();
  scene(c.me, 0, c.ball);
  agent_record.now_decide = 1;
  EXPECT_EQ(cover_gate(), 0);
  EXPECT_EQ(agent_record.now_decide, 0);
  ASSERT_EQ(cover_print.valid, 1);
  EXPECT_NEAR(cover_print.x_point.x, c.expected.x, 1e-9);
  EXPECT_NEAR(cover_print.x_point.y, c.expected.y, 1e-9);
  EXPECT_NE(motor().Command_ID, CMD_NONE);
}

INSTANTIATE_TEST_SUITE_P(
    Projections, GatePoint,
    ::testing::Values(GateCase{"foot_of_the_perpendicular", {-30, 10}, {-10, 0}, {-30, 0}},
                      GateCase{"foot_on_a_slanted_line", {-40, 0}, {-12.5, 40}, {-46.25, 6.25}},
                      GateCase{"foot_beyond_the_ball_gives_the_midpoint", {0, 10}, {-10, 0},
                               {-31.25, 0}},
                      GateCase{"foot_behind_the_goal_gives_the_midpoint", {-55, 10}, {-10, 0},
                               {-31.25, 0}},
                      GateCase{"near_the_ball_gives_the_midpoint", {-10.5, 1}, {-10, 0},
                               {-31.25, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CoverGate, TeammateAtThePointDefendsThePositionInstead) {
  scene({-30, 10}, 0, {-10, 0});
  place_teammate({-30, 4}, 5);  // 4 m from the point
  agent_record.now_decide = 0;
  EXPECT_EQ(cover_gate(), 0);
  EXPECT_EQ(agent_record.now_decide, 1);
  EXPECT_EQ(cover_print.valid, 0);
}

TEST(CoverGate, TeammateFartherFromThePointDoesNotStopIt) {
  scene({-30, 10}, 0, {-10, 0});
  place_teammate({-30, -5.5}, 5);
  EXPECT_EQ(cover_gate(), 0);
  EXPECT_EQ(agent_record.now_decide, 0);
  EXPECT_EQ(cover_print.valid, 1);
}

// Within 2 x kickable of its point the agent waits for the ball: behind
// its formation base it creeps toward the ball, else it only turns to it.
TEST(CoverGate, AlreadyThereCreepsOrWatches) {
  scene({-30, 1}, 0, {-10, 0});
  EXPECT_EQ(cover_gate(), 0);
  EXPECT_EQ(cover_print.valid, 0);
  ASSERT_EQ(motor().Command_ID, CMD_DASH);  // slowly go to ball
  EXPECT_NEAR(motor().dash_power, 0.85 * server_params.inc_stamina, 1e-9);

  scene({-30, 1}, 0, {-10, 0});
  test_formation.defence_pos = test_formation.attack_pos = {-40, 0};
  EXPECT_EQ(cover_gate(), 0);
  EXPECT_EQ(cover_print.valid, 0);
  ASSERT_EQ(motor().Command_ID, CMD_TURN);  // see ball
  EXPECT_NEAR(motor().turn_moment, field.ball.polar.dir, 1e-9);
}

TEST(CoverGate, BallInReachChoosesTheBallAction) {
  scene({-30, 0}, 0, {-29.5, 0});
  agent_record.behave = cover_gate;
  EXPECT_EQ(cover_gate(), 0);
  EXPECT_EQ(agent_record.now_decide, 1);
  EXPECT_NE(agent_record.behave, cover_gate);
}

}  // namespace
