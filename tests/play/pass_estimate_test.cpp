// Every teammate rated as a receiver, the two best passes kept, and the
// print-params of the pass behaviours.
#include "play/pass_estimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <ostream>
#include <string>
#include <string_view>

#include "play/pass.h"
#include "play/pass_point.h"
#include "play/pass_targets.h"
#include "play/play_world.h"
#include "runtime/log_capture.h"
#include "world/helpers.h"
#include "world/queries.h"

namespace {

// A row of a table prints as its name when a case fails.
template <typename Row>
  requires requires(const Row& r) { std::string_view(r.name); }
void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

constexpr double pi = std::numbers::pi;

// The agent at me with the ball at rest at its feet; the offside line at
// 30 unless the test moves it.
void estimate_world(point me = {0, 0}, double body_dir = 0) {
  play_world(me, body_dir);
  place_ball({me.x + 0.5, me.y});
  field.offside_line = 30;
}

// Offside line at 25 and one opponent far behind. Of the four teammates
// the first is too deep and the second offside; the other two both rate
// 1 on their on-go points, so the earlier record is the first candidate.
TEST(EstimatePass, TwoBestAndTheTieRule) {
  estimate_world();
  field.offside_line = 25;
  place_opponent({-20, 0}, 5);
  place_teammate({-45, 0}, 2);
  place_teammate({30, 0}, 3);
  place_teammate({12, -10}, 4);
  place_teammate({15, 0}, 6);

  pass_task task{};
  for (int i : {0, 1}) {
    task.valid = 1;
    EXPECT_EQ(estimate_teammate_pass(i, &task), 0) << i;
    EXPECT_EQ(task.valid, 0) << i;
  }

  EXPECT_NEAR(estimate_pass(), 1, 1e-12);
  ASSERT_TRUE(pass_candidate1.valid);
  ASSERT_TRUE(pass_candidate2.valid);
  EXPECT_EQ(pass_candidate1.unum, 4);
  EXPECT_EQ(pass_candidate2.unum, 6);
  EXPECT_EQ(cand_stale, 0);
  // The second runs on to (30, 0), straight along +x: its end speed grows
  // only with the length of the pass.
  EXPECT_EQ(pass_candidate2.on_go, 1);
  const point to = polar2glob(pass_candidate2.vector);
  EXPECT_NEAR(to.x, 30, 1e-9);
  EXPECT_NEAR(to.y, 0, 1e-9);
  const double arrival = Endvel_pos(pass_candidate2.vector, glob2polar({15, 0}), 0, nullptr);
  EXPECT_NEAR(pass_candidate2.endvel, arrival * (1 + 0.5 * (30 - 20.4) / (47.6 - 20.4)), 1e-9);
}

TEST(EstimatePass, TwoRecordsAtOnePointKeepTheEarlierFirst) {
  estimate_world();
  place_opponent({-20, 0}, 5);
  place_teammate({15, 5}, 8);
  place_teammate({15, 5}, 9);
  const double best = estimate_pass();
  EXPECT_GT(best, 0);
  EXPECT_EQ(pass_candidate1.unum, 8);
  EXPECT_EQ(pass_candidate2.unum, 9);
}

// The goalie's lone teammate at 50 m is out of reach, and so is his on-go
// point: nothing earns the on-go reward when the point itself is rejected.
TEST(EstimatePass, GoalieWithALoneTeammateFarAway) {
  estimate_world({-50, 0});
  agent_record.goalie = 1;
  test_formation.role = ROLE_G;
  place_teammate({0, 0}, 6);
  pass_task task{};
  EXPECT_EQ(estimate_teammate_pass(0, &task), 0);
  EXPECT_EQ(task.on_go, 0);
  EXPECT_EQ(estimate_pass(), 0);
  EXPECT_FALSE(pass_candidate1.valid);
  EXPECT_FALSE(pass_candidate2.valid);
}

// Deep in the own half no on-go pass is tried; of the probe points that all
// rate 1 the one farthest up the pitch wins, 15 m ahead of the teammate,
// and the run there costs the movement coefficient.
TEST(EstimatePass, ProbeTiesGoFarthestUp) {
  estimate_world({-30, 0});
  place_opponent({-50, 30}, 5);
  place_teammate({-12, 0}, 6);
  pass_task task{};
  const double rating = estimate_teammate_pass(0, &task);
  EXPECT_EQ(task.valid, 1);
  EXPECT_EQ(task.on_go, 0);
  const point to = polar2glob(task.vector);
  EXPECT_NEAR(to.x, 3, 1e-9);
  EXPECT_NEAR(to.y, 0, 1e-9);
  const double kickable = server_params.kickable;
  EXPECT_NEAR(rating, 1 - 0.1 * (15 - kickable) / (18 - kickable), 1e-9);
}

// Probe points that are not rated: one nearer to the agent than to the
// teammate by more than a cycle's run, and one with an opponent in the part
// of the sector between the teammate and the point. Each would rate higher
// on its own than the pass the teammate gets.
struct skip_case {
  const char* name;
  point me;
  point teammate;
  point opponent;
  point skipped;
  const char* why;  // the trace line that follows the probe's own
};

class ProbeSkip : public ::testing::TestWithParam<skip_case> {};

TEST_P(ProbeSkip, IsNotRatedEvenWhenItWouldRateHigher) {
  const skip_case& c = GetParam();
  estimate_world(c.me);
  field.offside_line = 45;
  place_opponent(c.opponent, 5);
  const player_record& t = place_teammate(c.teammate, 6);
  pass_task task{};
  log_capture log;
  EXPECT_GT(estimate_teammate_pass(0, &task), 0);
  ASSERT_EQ(task.valid, 1);
  EXPECT_EQ(task.on_go, 0);
  const point chosen = polar2glob(task.vector);
  EXPECT_GT(point_distance(chosen, c.skipped), 0.5);
  double v;
  EXPECT_GT(estimate_pass_pos(glob2polar(c.skipped), t.polar, 0, &v),
            estimate_pass_pos(task.vector, t.polar, 0, &v));
  if (tracing) {
    char line[96];
    std::snprintf(line, sizeof line, "at pos [ %5.2f, %5.2f ]", c.skipped.x, c.skipped.y);
    const std::string text = log.text();
    const std::size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << text;
    const std::size_t next = text.find('\n', at) + 1;
    EXPECT_EQ(text.compare(next, std::strlen(c.why), c.why), 0) << text.substr(next, 80);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Probes, ProbeSkip,
    ::testing::Values(
        // Behind the agent and aside: the probe 15 m up from the teammate
        // lies 15 m from him and 12.5 m from the agent.
        skip_case{"nearer_to_the_agent", {-10, 0}, {-17.5, -10}, {-45, 30}, {-2.5, -10},
                  "---> I'm more nearest to point.\n"},
        // Beside the side line, an opponent 5 m up from the teammate stands
        // between him and the probe 8 m up.
        skip_case{"opponent_in_the_part_sector", {0, 0}, {17.5, -25}, {17.5, -20}, {17.5, -17},
                  "---> OPP[5] at "}),
    [](const auto& info) { return std::string(info.param.name); });

// An on-go pass with an opponent in the part of the sector between the
// teammate and his on-go point (the corridor ahead of the teammate free):
// its rating loses 0.05 + 0.025 x ramp(the opponent's distance; the nearer
// and the farther of the two) + 0.025 x ramp(his angle off the bisector
// from the teammate's direction counter-clockwise to the point's; 0, half
// the spread), and is not held at 0 afterwards. Here the teammate 5 m behind
// the agent runs on to x 10, and the penalised on-go pass still wins.
struct ongo_case {
  const char* name;
  point teammate;
  point opponent;
  double penalty;
};

class OnGoPenalty : public ::testing::TestWithParam<ongo_case> {};

TEST_P(OnGoPenalty, AnOpponentInTheWay) {
  const ongo_case& c = GetParam();
  estimate_world();
  field.offside_line = 40;
  place_opponent(c.opponent, 4);
  const player_record& t = place_teammate(c.teammate, 6);
  pass_task task{};
  log_capture log;
  const double rating = estimate_teammate_pass(0, &task);
  ASSERT_EQ(task.on_go, 1);
  const polar og = ongo_target(t.pos);
  const point to = polar2glob(task.vector);
  EXPECT_NEAR(to.x, 10, 1e-9);
  EXPECT_NEAR(to.y, 0.9 * c.teammate.y, 1e-9);
  double v;
  EXPECT_NEAR(rating, estimate_pass_pos(og, t.polar, 0, &v) - c.penalty, 1e-6);
  if (tracing) {
    EXPECT_NE(log.text().find(") after penalty estimate "), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Opponents, OnGoPenalty,
    ::testing::Values(
        // 10.44 m away (between 7.07 and 10.99), 27.1 degrees off the
        // bisector at -79.6 degrees (half the spread 55.4).
        ongo_case{"beside_the_teammate", {-5, -5}, {-3, -10}, 0.0838523},
        ongo_case{"nearer_the_agent", {-5, -2.5}, {-3, -7.5}, 0.0735564}),
    [](const auto& info) { return std::string(info.param.name); });

// No teammate: no candidate, whatever the last estimate found.
TEST(EstimatePass, NoTeammate) {
  estimate_world();
  pass_candidate1.valid = pass_candidate2.valid = 1;
  cand_stale = 1;
  EXPECT_EQ(estimate_pass(), 0);
  EXPECT_FALSE(pass_candidate1.valid);
  EXPECT_FALSE(pass_candidate2.valid);
  EXPECT_EQ(cand_stale, 0);
}

struct rejection_case {
  const char* name;
  point me;
  double body_dir;
  int goalie;
  point teammate;
  int time;        // of the teammate's record
  double distance; // 0: as placed
  int valid;       // what the record handed back says
};

class TeammateRejection : public ::testing::TestWithParam<rejection_case> {};

TEST_P(TeammateRejection, OnlyPlacesThatCanBeRated) {
  const rejection_case& c = GetParam();
  estimate_world(c.me, c.body_dir);
  agent_record.goalie = c.goalie;
  player_record& t = place_teammate(c.teammate, 6);
  t.time = c.time;
  if (c.distance > 0) t.polar.dist = c.distance;
  pass_task task{};
  task.valid = 1 - c.valid;
  const double rating = estimate_teammate_pass(0, &task);
  EXPECT_EQ(task.valid, c.valid);
  if (!c.valid) {
    EXPECT_EQ(rating, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Teammates, TeammateRejection,
    ::testing::Values(
        rejection_case{"rated", {0, 0}, 0, 0, {15, 0}, TEST_TIME, 0, 1},
        rejection_case{"empty_record", {0, 0}, 0, 0, {15, 0}, -2, 0, 0},
        rejection_case{"seen_by_direction_only", {0, 0}, 0, 0, {15, 0}, TEST_TIME, 1000, 0},
        rejection_case{"offside", {0, 0}, 0, 0, {31, 0}, TEST_TIME, 0, 0},
        // Without the own direction there is no offside line to test.
        rejection_case{"offside_unknown_direction", {0, 0}, DIR_ERR, 0, {31, 0}, TEST_TIME, 0, 1},
        rejection_case{"too_deep", {10, 0}, 0, 0, {-20, 0}, TEST_TIME, 0, 0},
        // The goalie passes within 45 degrees of +x, by the pass's global
        // direction: facing +y, a teammate straight up the pitch is fine,
        // one straight ahead of his body is not.
        rejection_case{"goalie_forward", {-50, 0}, pi / 2, 1, {-35, 0}, TEST_TIME, 0, 1},
        rejection_case{"goalie_sideways", {-50, 0}, pi / 2, 1, {-50, 15}, TEST_TIME, 0, 0},
        rejection_case{"goalie_unknown_direction", {-50, 0}, DIR_ERR, 1, {-50, 15}, TEST_TIME, 0,
                       1}),
    [](const auto& info) { return std::string(info.param.name); });

// The coefficients of freshness and stamina scale the teammate's best
// rating; with no opponent the age changes nothing else.
struct coeff_case {
  const char* name;
  int seen_ago;
  double stamina;
  double factor;
};

class TeammateCoefficients : public ::testing::TestWithParam<coeff_case> {};

TEST_P(TeammateCoefficients, ScaleTheRating) {
  const coeff_case& c = GetParam();
  estimate_world();
  place_teammate({15, 5}, 6);
  pass_task task{};
  const double fresh = estimate_teammate_pass(0, &task);
  ASSERT_GT(fresh, 0);
  estimate_world();
  player_record& t = place_teammate({15, 5}, 6, {0, 0}, TEST_TIME - c.seen_ago);
  t.stamina = c.stamina;
  EXPECT_NEAR(estimate_teammate_pass(0, &task), fresh * c.factor, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Coefficients, TeammateCoefficients,
    ::testing::Values(
        coeff_case{"seen_in_the_last_see_window", 2, -1, 1},
        coeff_case{"seen_five_cycles_ago", 5, -1, 0.67 + 0.33 * std::exp(-0.3)},
        coeff_case{"stamina_quarter", 0, 1000, 0.8},
        coeff_case{"stamina_half", 0, 2000, 1},
        coeff_case{"stamina_empty_counts_as_unknown", 0, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The first candidate is stale when its record is older than 3.5 cycles
// plus up to 2.5 more the farther up the agent stands (4.93 at x 0).
TEST(EstimatePass, StaleFirstCandidate) {
  for (int ago : {4, 5}) {
    estimate_world();
    place_teammate({15, 5}, 6, {0, 0}, TEST_TIME - ago);
    EXPECT_GT(estimate_pass(), 0);
    EXPECT_EQ(cand_stale, ago == 5 ? 1 : 0) << ago;
  }
}

// Only the first view_ours records are rated.
TEST(EstimatePass, OnlyTheRememberedRecords) {
  estimate_world();
  place_teammate({15, 5}, 6);
  place_teammate({12, -5}, 8);
  field.view_ours = 1;
  EXPECT_GT(estimate_pass(), 0);
  EXPECT_EQ(pass_candidate1.unum, 6);
  EXPECT_FALSE(pass_candidate2.valid);
}

struct print_case {
  const char* name;
  pass_mem_t mem;
  const char* expected;
};

class PassPrintParams : public ::testing::TestWithParam<print_case> {};

TEST_P(PassPrintParams, WritesThePassInProgress) {
  play_world({0, 0}, 0);
  pass_mem = GetParam().mem;
  log_capture log;
  pass_print_params();
  EXPECT_EQ(log.text(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, PassPrintParams,
    ::testing::Values(
        print_case{"no_pass", {0, 0, 1, 0, 0, 7, {10, 0}, {0, 0}}, "at stage 0"},
        print_case{"to_a_teammate_on_go",
                   {2, 0, 1, 1, 2.1, 7, {10, 0}, {2, 0}},
                   "at stage 2 to vector ( 10.00,  0.00 ) for unum 7 <on go>"},
        print_case{"into_space",
                   {1, 1, 0, 1, 2.1, -1, {0, 10}, {0, 2}},
                   "at stage 1 to vector ( 10.00, 90.00 )"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
