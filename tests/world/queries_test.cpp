#include "world/queries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "runtime/agent_record.h"
#include "runtime/server_params.h"
#include "world/field.h"
#include "world/fresh_world.h"

namespace {

constexpr double pi = std::numbers::pi;

class QueriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_world();
    agent_record.stamina = 4000;
    agent_record.effort = 1;
    agent_record.current_time = 100;
    init_field();
    field.time = field.view_time = 100;
  }
};

// A player seen now at the relative position rel, standing still.
player_record& add(player_record* records, short& count, polar rel, int goalie = 0) {
  player_record& r = records[count++];
  r = player_record{};
  r.time = 100;
  r.unum = -1;
  r.goalie = goalie;
  r.polar = rel;
  r.pos = polar2glob(rel);
  r.vel_polar = {0, 0};
  return r;
}
player_record& teammate(polar rel, int goalie = 0) {
  return add(field.teammates, field.view_ours, rel, goalie);
}
player_record& opponent(polar rel, int goalie = 0) {
  return add(field.opponents, field.view_opps, rel, goalie);
}
// Seen only by his direction.
player_record& opponent_by_direction(double dir) {
  player_record& r = opponent({1000, dir});
  return r;
}

TEST_F(QueriesTest, NearestToPointBoundsAndTies) {
  EXPECT_EQ(nearest_teammate_to_point({0, 0}, 5), nullptr);  // nobody known
  player_record& far = teammate({4, 0.5});
  EXPECT_EQ(nearest_teammate_to_point({0, 0}, 0), nullptr);
  // A record exactly at max_dist counts.
  EXPECT_EQ(nearest_teammate_to_point({0, 0}, 4), &far);
  EXPECT_EQ(nearest_teammate_to_point({0, 0}, 3.99), nullptr);
  // The nearer one wins; of equally near ones the lower index.
  player_record& near = teammate({2, -1.0});
  teammate({2, -1.0});
  EXPECT_EQ(nearest_teammate_to_point({0, 0}, 5), &near);
  // An emptied record within the count is not read.
  near.time = UNKNOWN_TIME;
  EXPECT_EQ(nearest_teammate_to_point({0, 0}, 5), &field.teammates[2]);
  EXPECT_EQ(nearest_player_to_point(nullptr, 3, {0, 0}, 5), nullptr);
}

TEST_F(QueriesTest, DirectionOnlyPlayerIsNeverNearest) {
  // Its distance to any point would come out as the short error vector.
  opponent_by_direction(0.2);
  player_record& real = opponent({12, 0.2});
  EXPECT_EQ(nearest_opponent_to_point({10, 0.2}, 5), &real);
  EXPECT_EQ(nearest_opponent_to_point({30, 1.0}, 5), nullptr);
  EXPECT_EQ(nearest_opponent_in_cone(0.2, 0.1, 2000), &real);
  EXPECT_EQ(count_opponents_in_cone(0.2, 0.1, 2000), 1);
  EXPECT_EQ(nearest_opponent_in_sector(0, 0.5, 0, 2000), &real);
  EXPECT_EQ(nearest_player_on_path(field.opponents, field.view_opps, 0.2, 2000), &real);
  real.time = UNKNOWN_TIME;
  EXPECT_EQ(nearest_opponent_in_cone(0.2, 0.1, 2000), nullptr);
  EXPECT_EQ(nearest_any_to_point({0.6, 0}, 5), nullptr);
}

// Relative points that are no place: what the world model stores for a
// player or goal seen by direction only, and an unknown direction. From
// polar_sub they would all come out as the error vector, 0.6 m ahead.
struct no_place_case {
  const char* name;
  polar point;
};

void PrintTo(const no_place_case& c, std::ostream* os) { *os << c.name; }

const no_place_case no_place_cases[] = {
    {"player_by_direction_only", {1000, 0.2}},
    {"goal_by_direction_only", {-1, 0}},
    {"unknown_direction", {20, DIR_ERR}},
};

class QueryFromNoPlace : public QueriesTest, public ::testing::WithParamInterface<no_place_case> {};

TEST_P(QueryFromNoPlace, FindsNothing) {
  const polar nowhere = GetParam().point;
  // An opponent within 0.5 m of where the error vector points, and
  // ahead of it, inside the rectangle.
  opponent({1.0, 0.2});
  teammate({1.0, 0.2});
  EXPECT_EQ(nearest_opponent_to_point(nowhere, 5), nullptr);
  EXPECT_EQ(nearest_teammate_to_point(nowhere, 5), nullptr);
  EXPECT_EQ(nearest_any_to_point(nowhere, 5), nullptr);
  EXPECT_EQ(count_opponents_in_rect_ahead(-5, -5, 5, 5, nowhere), 0);
  // From a real place behind him both find him.
  EXPECT_NE(nearest_opponent_to_point({0, 0}, 5), nullptr);
  EXPECT_EQ(count_opponents_in_rect_ahead(-5, -5, 5, 5, {0, 0}), 1);
}

INSTANTIATE_TEST_SUITE_P(FailureValues, QueryFromNoPlace, ::testing::ValuesIn(no_place_cases),
                         [](const ::testing::TestParamInfo<no_place_case>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(QueriesTest, NearestAnyPrefersTheOpponentOnATie) {
  player_record& t = teammate({5, 0.1});
  player_record& o = opponent({5, 0.1});
  EXPECT_EQ(nearest_any_to_point({5, 0.1}, 3), &o);
  EXPECT_EQ(nearest_any_in_cone(0, 0.5, 20), &o);
  EXPECT_EQ(nearest_any_in_front(0.5, 20), &o);
  EXPECT_EQ(nearest_any_in_sector(-0.5, 0.5, 0, 20), &o);
  o.polar.dist = 5.01;
  o.pos = polar2glob(o.polar);
  EXPECT_EQ(nearest_any_to_point({5, 0.1}, 3), &t);
  EXPECT_EQ(nearest_any_in_cone(0, 0.5, 20), &t);
}

TEST_F(QueriesTest, ConeBadInputsGive210) {
  opponent({5, 0});
  EXPECT_EQ(count_opponents_in_cone(0, 0, 10), 210);
  EXPECT_EQ(count_opponents_in_cone(DIR_ERR, 0.3, 10), 210);
  EXPECT_EQ(count_opponents_in_cone(0, 0.3, 0), 210);
  EXPECT_EQ(count_opponents_in_cone(0, pi + 0.01, 10), 210);
  EXPECT_EQ(count_players_in_cone(field.opponents, 0, 0, 0.3, 10), 210);
  EXPECT_EQ(count_players_in_cone(nullptr, 1, 0, 0.3, 10), 210);
  EXPECT_EQ(nearest_opponent_in_cone(DIR_ERR, 0.3, 10), nullptr);
  EXPECT_EQ(nearest_opponent_in_cone(0, 0, 10), nullptr);
  EXPECT_EQ(count_opponents_in_cone(0, 0.3, 10), 1);
}

TEST_F(QueriesTest, ConeAcrossTheSeamAndGoalies) {
  player_record& back = opponent({8, -3.0});
  opponent({9, 3.1}, 1);  // a goalie: not counted, but may be nearest
  opponent({20, 3.0});    // beyond max_dist
  opponent({5, 2.7});     // 0.44 off the axis
  EXPECT_EQ(count_opponents_in_cone(pi, 0.3, 10), 1);
  EXPECT_EQ(nearest_opponent_in_cone(pi, 0.3, 10), &back);
  // A negative half width counts as its magnitude; dir is reduced first.
  EXPECT_EQ(count_opponents_in_cone(3 * pi, -0.3, 10), 1);
  back.polar.dist = 9.5;
  EXPECT_EQ(nearest_opponent_in_cone(pi, 0.3, 10), &field.opponents[1]);
}

TEST_F(QueriesTest, SectorsByOrientation) {
  player_record& at3 = teammate({4, 3.0});
  player_record& atm3 = teammate({5, -3.0});
  player_record& ahead = teammate({3, 0});
  // From 2.5 to -2.5 the short way runs through the back.
  EXPECT_EQ(nearest_teammate_in_sector(2.5, -2.5, 0, 10), &at3);
  at3.polar.dist = 6;
  EXPECT_EQ(nearest_teammate_in_sector(2.5, -2.5, 0, 10), &atm3);
  EXPECT_EQ(nearest_teammate_in_sector(-2.5, 2.5, 0, 10), &atm3);
  // In front, either way round.
  EXPECT_EQ(nearest_teammate_in_sector(-0.5, 0.5, 0, 10), &ahead);
  EXPECT_EQ(nearest_teammate_in_sector(0.5, -0.5, 0, 10), &ahead);
  EXPECT_EQ(nearest_teammate_in_sector(0.5, 1.5, 0, 10), nullptr);
  // Distance bounds, both inclusive.
  EXPECT_EQ(nearest_teammate_in_sector(-0.5, 0.5, 3, 3), &ahead);
  EXPECT_EQ(nearest_teammate_in_sector(-0.5, 0.5, 3.1, 10), nullptr);
  EXPECT_EQ(nearest_teammate_in_sector(-0.5, 0.5, 10, 3), nullptr);
  EXPECT_EQ(nearest_teammate_in_sector(DIR_ERR, 0.5, 0, 10), nullptr);
}

TEST_F(QueriesTest, BlockerOnPath) {
  player_record& beside = opponent({5, 0.1});  // 0.5 m off the path
  opponent({3, 0.3});                          // 0.89 m off
  opponent({2, pi});                           // behind
  EXPECT_EQ(nearest_blocker_on_path(0, 0.79), nullptr);  // below 2 x (0.3 + 0.1)
  EXPECT_EQ(nearest_blocker_on_path(0, 10), &beside);
  EXPECT_EQ(nearest_blocker_on_path(2 * pi, 10), &beside);
  EXPECT_EQ(nearest_blocker_on_path(0, 4.9), nullptr);
  // The teammate wins a tie.
  player_record& mate = teammate({5, -0.1});
  EXPECT_EQ(nearest_blocker_on_path(0, 10), &mate);
}

TEST_F(QueriesTest, OffsideLine) {
  field.ball.time = 100;
  field.ball.pos = {10, 0};
  // No opponent known: the assumed goalkeeper alone is no second defender.
  update_offside_line();
  EXPECT_DOUBLE_EQ(get_offside_line(), 10);
  EXPECT_DOUBLE_EQ(field.offside_line, 10);
  // The ball behind the agent while an opponent has it does not count.
  field.ball.pos = {-10, 0};
  field.who_with_ball = 9;
  update_offside_line();
  EXPECT_DOUBLE_EQ(get_offside_line(), 0);

  // One field player at x 30 is the last but one before the assumed keeper.
  field.who_with_ball = 12;
  player_record& defender = opponent(glob2polar({30, 5}));
  update_offside_line();
  EXPECT_NEAR(get_offside_line(), 30, 1e-9);
  // The ball beyond him moves the line.
  field.ball.pos = {35, 0};
  update_offside_line();
  EXPECT_NEAR(get_offside_line(), 35, 1e-9);

  // A keeper we see takes the assumed one's place; behind him the defender
  // at 40 is the last but one.
  field.ball.pos = {10, 0};
  opponent(glob2polar({51, 0}), 1);
  defender.pos = {40, 3};
  opponent(glob2polar({20, -5}));
  update_offside_line();
  EXPECT_NEAR(get_offside_line(), 40, 1e-9);

  server_params.use_offsides = 0;
  update_offside_line();
  EXPECT_EQ(get_offside_line(), 52.5);
  server_params.use_offsides = 1;
  agent_record.body_dir = DIR_ERR;
  update_offside_line();
  EXPECT_EQ(get_offside_line(), 0);
}

// Opponents seen only by their direction are stored some 1000 m away
// (where the unknown distance puts them); the ball at x 10 and the agent
// at the origin in every case.
struct offside_case {
  const char* name;
  int defenders;  // at x 30, then at x 20
  bool keeper_by_direction;
  bool forward_by_direction;
  double line;
};

void PrintTo(const offside_case& c, std::ostream* os) { *os << c.name; }

const offside_case offside_cases[] = {
    // The assumed keeper and the defender at 30 are the last two.
    {"field_player_by_direction_beyond_the_defender", 1, false, true, 30},
    {"keeper_by_direction_leaves_his_place_to_the_assumed_one", 2, true, false, 30},
    {"keeper_and_forward_by_direction", 2, true, true, 30},
    // The assumed keeper alone is no second defender: the ball decides.
    {"nobody_with_a_place", 0, false, true, 10},
};

class OffsideFromPlacedOpponents : public QueriesTest,
                                   public ::testing::WithParamInterface<offside_case> {};

TEST_P(OffsideFromPlacedOpponents, LineIgnoresDirectionOnlyPlayers) {
  const offside_case& c = GetParam();
  field.ball.time = 100;
  field.ball.pos = {10, 0};
  if (c.keeper_by_direction) opponent({1000, 0.05}, 1);
  if (c.forward_by_direction) opponent_by_direction(-0.1);
  if (c.defenders > 0) opponent(glob2polar({30, 5}));
  if (c.defenders > 1) opponent(glob2polar({20, -5}));
  update_offside_line();
  EXPECT_NEAR(get_offside_line(), c.line, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(DirectionOnly, OffsideFromPlacedOpponents, ::testing::ValuesIn(offside_cases),
                         [](const ::testing::TestParamInfo<offside_case>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(QueriesTest, OpponentGoalie) {
  EXPECT_EQ(find_opponent_goalie(), nullptr);
  // Not flagged: the opponent nearest to the goal centre within 16.5 m.
  opponent(glob2polar({30, 0}));
  player_record& near_goal = opponent(glob2polar({45, 3}));
  EXPECT_EQ(find_opponent_goalie(), &near_goal);
  player_record& keeper = opponent(glob2polar({20, 0}), 1);
  EXPECT_EQ(find_opponent_goalie(), &keeper);
  keeper.goalie = 0;
  // A goal seen only by its direction gives no search radius.
  field.opp_goal.time = 100;
  field.opp_goal.polar = {-1, 0};
  EXPECT_EQ(find_opponent_goalie(), nullptr);
}

TEST_F(QueriesTest, CountsNearPointAndInRectangle) {
  teammate({3, 0});
  teammate({3.5, 0}, 1);  // goalie: not counted
  teammate({1000, 0});    // direction only
  teammate({8, 0});
  EXPECT_EQ(count_teammates_near_point({3, 0}, 2), 1);
  EXPECT_EQ(count_teammates_near_point({3, 0}, 0.29), 0);  // below player_size

  // Rectangle [20, 40] x [-10, 10], ahead of the point at (25, 0).
  const polar from = glob2polar({25, 0});
  opponent(glob2polar({30, 2}));   // ahead
  opponent(glob2polar({22, 0}));   // behind the point
  opponent(glob2polar({22, 1}), 1);  // behind, but a goalie
  opponent(glob2polar({50, 0}));   // outside
  EXPECT_EQ(count_opponents_in_rect_ahead(20, -10, 40, 10, from), 2);
  agent_record.body_dir = DIR_ERR;
  EXPECT_EQ(count_opponents_in_rect_ahead(20, -10, 40, 10, from), 0);
}

TEST_F(QueriesTest, TopTwoByX) {
  opponent(glob2polar({10, 0}));
  opponent(glob2polar({30, 0}));
  opponent(glob2polar({20, 0}));
  player_record* first = nullptr;
  player_record* second = nullptr;
  top_two_by_x(field.opponents, field.view_opps, &first, &second);
  ASSERT_TRUE(first && second);
  EXPECT_NEAR(first->pos.x, 30, 1e-9);
  EXPECT_NEAR(second->pos.x, 20, 1e-9);
}

TEST_F(QueriesTest, ReachTime) {
  player_record p{};
  p.time = 100;
  p.polar = {5, 0};
  // Unknown velocity, 10 m: start 0.9, one dash to 1.0, then running.
  p.vel_polar = {0, DIR_ERR};
  EXPECT_NEAR(player_reach_time(&p, 10, 0), 0.5 + 2 + (10 - 1 - 1.1), 1e-9);
  // Standing, the point to the side: a turn, then from 0.4 to 1.0 at once.
  p.vel_polar = {0, 0};
  EXPECT_NEAR(player_reach_time(&p, 10, pi / 2), 1 + 2 + (10 - 1 - 1.1), 1e-9);
  // Within reach: one cycle, plus the guess for an unknown velocity.
  EXPECT_NEAR(player_reach_time(&p, 1.0, 0.3), 1, 1e-12);
  p.vel_polar = {0, DIR_ERR};
  EXPECT_NEAR(player_reach_time(&p, 1.0, 0.3), 1.5, 1e-12);
  // A goalkeeper reaches with his catch area.
  p.goalie = 1;
  EXPECT_NEAR(player_reach_time(&p, 10, 0), 0.5 + 2 + (10 - 1 - 2), 1e-9);
  // Running at full speed toward the point: no turn, no acceleration left.
  p.goalie = 0;
  p.vel_polar = {0.4, 0};
  EXPECT_NEAR(player_reach_time(&p, 10, 0), 2 + (10 - 1 - 1.1), 1e-9);
}

// A player standing still with the point straight along his line from the
// agent (no turn, start speed 0): he dashes until he nears full speed or
// reaches the point, and runs the rest at full speed. With an acceleration
// of 0.1 he never passes 1/6 of full speed: the dashes stop at 100.
struct reach_case {
  const char* name;
  double max_accel;
  double dist;
  double cycles;
};

void PrintTo(const reach_case& c, std::ostream* os) { *os << c.name; }

const reach_case reach_cases[] = {
    // Dashes to 0.6, 0.84, 0.936: four cycles and 2.376 m, then 6.524 m.
    {"three_dashes_then_running", 1.0, 10, 4 + (10 - 2.376 - 1.1)},
    // 0.6 + 0.84 m and the reach cover 2 m before full speed.
    {"reached_while_accelerating", 1.0, 2, 3},
    // Speeds toward 1/6 m per cycle: 56 dashes cover 9.06 m, enough for 10.
    {"slow_accelerator_reaches_it", 0.1, 10, 56},
    // 100 dashes cover 16.556 m; the rest at full speed.
    {"slow_accelerator_stops_dashing_at_100", 0.1, 100, 100 + (100 - 16.555555555555536 - 1.1)},
};

class ReachTimeOfAStandingPlayer : public QueriesTest,
                                   public ::testing::WithParamInterface<reach_case> {};

TEST_P(ReachTimeOfAStandingPlayer, CountsTheDashes) {
  const reach_case& c = GetParam();
  server_params.player_max_accel = c.max_accel;
  player_record p{};
  p.time = 100;
  p.polar = {5, 0.3};
  p.vel_polar = {0, 0};
  EXPECT_NEAR(player_reach_time(&p, c.dist, 0.3), c.cycles, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Dashes, ReachTimeOfAStandingPlayer, ::testing::ValuesIn(reach_cases),
                         [](const ::testing::TestParamInfo<reach_case>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(QueriesTest, BallInReach) {
  ball_t& ball = field.ball;
  // A lost ball is never in reach.
  ball.time = UNKNOWN_TIME;
  ball.polar = {0.5, 0};
  field.someone_at_ball = 1;
  EXPECT_EQ(ball_kickable(), 0);
  field.someone_at_ball = 0;

  ball.time = 100;
  ball.vel_polar = {0, 0};
  const double inner = 1.1 - 0.05 * 0.085;
  ball.polar = {inner - 0.001, 0};
  EXPECT_EQ(ball_kickable(), 1);
  ball.polar = {1.11, 0};
  EXPECT_EQ(ball_kickable(), 0);

  // In the band (the inner radius itself belongs to it).
  ball.polar = {inner, 0};
  ball.vel_polar = {0.5, pi};  // rolling in: wait for it
  EXPECT_EQ(ball_kickable(), 0);
  field.someone_at_ball = 1;
  EXPECT_EQ(ball_kickable(), 1);
  field.someone_at_ball = 0;
  ball.vel_polar = {0, DIR_ERR};
  EXPECT_EQ(ball_kickable(), 1);
  ball.vel_polar = {1.0, 0};  // rolling away faster than a dash follows
  EXPECT_EQ(ball_kickable(), 1);
  ball.vel_polar = {0.5, 0};  // a dash would catch it up
  EXPECT_EQ(ball_kickable(), 0);
  agent_record.pos = {52, 0};  // ...but it is leaving the field
  EXPECT_EQ(ball_kickable(), 1);

  // The goalkeeper may also catch it within his catch area.
  agent_record.pos = {0, 0};
  agent_record.goalie = 1;
  ball.polar = {1.5, 0.3};
  EXPECT_EQ(ball_kickable_or_catchable(), 1);
  EXPECT_EQ(ball_kickable(), 0);
  agent_record.goalie = 0;
  EXPECT_EQ(ball_kickable_or_catchable(), 0);
}

}  // namespace
