#include "play/intercept.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <ostream>
#include <string>

#include "play/motor_expect.h"
#include "play/play_world.h"
#include "play/race.h"
#include "runtime/agent_record.h"
#include "runtime/log_capture.h"
#include "runtime/server_params.h"
#include "world/field.h"

namespace {

constexpr double pi = std::numbers::pi;
constexpr double deg = pi / 180;

point at(double dist, double degrees) {
  return {dist * std::cos(degrees * deg), dist * std::sin(degrees * deg)};
}

// A velocity of the given speed pointing from `from` toward `to`.
point toward(point from, point to, double speed) {
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  const double d = std::hypot(dx, dy);
  return {speed * dx / d, speed * dy / d};
}

// What the motor slot holds after a call.

// The agent at the origin facing +x, standing, at the first run after a
// new choice.
void fresh_choice(int goalie = 0) {
  play_world({0, 0}, 0);
  agent_record.goalie = goalie;
  agent_record.speed = 0;
  agent_record.speed_dir = 0;
  agent_record.now_decide = 1;
}

struct single_case {
  const char* label;
  int goalie;
  point ball;
  point vel;
  bool vel_known;
  double speed;      // own speed along the body (below 0: backward)
  double effort;
  int someone_at_ball;
  motor want;
  int mode;
  int now_decide;    // asked for a new choice
  const char* text;  // target_text, or nullptr for the plan's vector
  const char* trace; // a line the call writes (tracing build)
};

void PrintTo(const single_case& c, std::ostream* os) { *os << c.label; }

class InterceptSingle : public ::testing::TestWithParam<single_case> {};

TEST_P(InterceptSingle, OneCall) {
  const single_case& c = GetParam();
  fresh_choice(c.goalie);
  agent_record.speed = std::fabs(c.speed);
  agent_record.speed_dir = c.speed < 0 ? pi : 0;
  agent_record.effort = c.effort;
  if (c.vel_known) {
    place_ball(c.ball, c.vel);
  } else {
    place_ball_unknown_velocity(c.ball);
  }
  field.someone_at_ball = c.someone_at_ball;
  log_capture log;

  EXPECT_EQ(intercept_ball(), 0);

  expect_motor(c.want);
  EXPECT_EQ(intercept_plan.intercept_mode, c.mode);
  EXPECT_EQ(agent_record.now_decide, c.now_decide);
  if (c.text) {
    EXPECT_STREQ(intercept_plan.target_text, c.text);
    // No plan was made.
    EXPECT_EQ(intercept_plan.time, 0);
    EXPECT_EQ(intercept_plan.dst_pos.x, 0);
    EXPECT_EQ(intercept_plan.dst_pos.y, 0);
  } else {
    EXPECT_EQ(std::strncmp(intercept_plan.target_text, "target vector (", 15), 0)
        << intercept_plan.target_text;
    EXPECT_EQ(intercept_plan.CalcNeed, 0);
  }
  if (tracing && c.trace) {
    EXPECT_NE(log.text().find(c.trace), std::string::npos) << log.text();
  }
}

constexpr point rest{0, 0};

// The agent stands at the origin facing +x (c = 0.535, o = 0.46, kickable
// 1.1, the goalie's radius 1.9).
const single_case single_cases[] = {
    // Rolling away at 0.5 at 1.0 m, at the reach's edge: the stop kick,
    // harder by a fifth, back toward the player.
    {"ball_in_reach_stopped", 0, {1.0, 0}, {0.5, 0}, true, 0, 1, 0, kick(25.83, 180), 0, 1,
     "ball controlable", "intercept_ball: for player complite.\n"},
    // Outside its area the goalie cannot catch; beyond the kick reach
    // goalie_catch_or_clear runs at full pace for where the ball, rolling
    // straight away, can be met.
    {"goalie_ball_in_catch_area", 1, {1.8, 0}, {0.5, 0}, true, 0, 1, 0, dash(100), 0, 1,
     "ball controlable", "intercept_ball: for goalie complite.\n"},
    // Unknown motion at 5 m: dash with inc_stamina within 25.5 degrees.
    {"unknown_motion_inside_limit", 0, at(5, 25), rest, false, 0, 1, 0, dash(45), 5, 0,
     "direct to ball", "intercept_ball: ball velocity unknown.\n"},
    {"unknown_motion_beyond_limit", 0, at(5, 26), rest, false, 0, 1, 0, turn(26), 5, 0,
     "direct to ball", nullptr},
    // From 3 m at 1.2 straight at the player: 1.8 m next cycle, 1.2 after a
    // dash, nothing in reach; 3 < 3 x 1.2.
    {"coming_at_me_dash_forward", 0, {3, 0}, {-1.2, 0}, true, 0, 1, 0, dash(100), 6, 0,
     "ball move direct to me", "intercept_ball: ball moving directly to me.\n"},
    // From behind: the backward dash leaves it nearest (1.2 m).
    {"coming_at_me_from_behind_dash_backward", 0, {-3, 0}, {1.2, 0}, true, 0, 1, 0, dash(-100), 6,
     0, "ball move direct to me", " bwd pos.\n"},
    // From 4.05 m at 1.5 at the goalie: 1.95 m after the dash, outside the
    // one-step radius 1.9 but inside the catch area 2.0: a new choice next
    // cycle.
    {"goalie_coming_at_me_into_catch_area", 1, {4.05, 0}, {-1.5, 0}, true, 0, 1, 0, dash(100), 6,
     1, "ball move direct to me", "intercept_ball: in control area on next tick.\n"},
    {"rolling_away_slowly", 0, {2, 0}, {0.5, 0}, true, 0, 1, 0, dash(100), 7, 0,
     "ball slow move direct out me", "intercept_ball: ball moving directly out of me.\n"},
    // 30 degrees off the body line: sin 30 > 1.1 / (2.5 + 0.1).
    {"rolling_away_off_the_body_line", 0, at(2, 30), toward(rest, at(2, 30), 0.5), true, 0, 1, 0,
     turn(30), 7, 0, "ball slow move direct out me - need turn", nullptr},
    {"lying_still_seen", 0, {6, 0}, rest, true, 0, 1, 0, dash(100), 5, 0, nullptr,
     "Ball (seen) is stopped or anybody can change ball vel.\n"},
    {"someone_at_rolling_ball", 0, {6, 0}, {0, 1.5}, true, 0, 1, 1, dash(100), 5, 0, nullptr,
     "Ball (seen) is stopped or anybody can change ball vel.\n"},
    // 2.5 m ahead coming at 0.8: 1.1 m after a forward dash, inside the
    // goalie's 1.9.
    {"goalie_one_step_forward", 1, {2.5, 0}, {-0.8, 0}, true, 0, 1, 0, dash(100), 4, 1,
     "forward -> in next time control", "intercept_ball: near-mode = <forward>.\n"},
    // The same from 2.6 m for a field player: 1.2 m after the dash is out of
    // kick reach and 2.6 >= 3 x 0.8, so the side computation plans, and the
    // player runs at full pace for the crossing straight ahead.
    {"field_player_plans_instead", 0, {2.6, 0}, {-0.8, 0}, true, 0, 1, 0, dash(100), 3, 0, nullptr,
     "intercept_ball: ball moving at side of us.\n"},
    // Margins of the forward dash with effort 0.8 (|s| = 0.48): the ball
    // 0.5 m in front after the dash -> speed |s| - 0.3, power 30.
    {"one_step_forward_margin_in_front", 0, {1.5, 0}, {-0.52, 0}, true, 0, 0.8, 0, dash(30), 4, 1,
     "forward -> in next time control", "intercept_ball: near-mode = <forward>.\n"},
    // ... 0.52 m behind after it -> |s| - 0.6, power -20.
    {"one_step_forward_margin_behind", 0, {1.2, 0}, {-1.24, 0}, true, 0, 0.8, 0, dash(-20), 4, 1,
     "forward -> in next time control", "intercept_ball: near-mode = <forward>.\n"},
    // Running forward at 0.5, the ball 0.6 m ahead next cycle: stopping
    // keeps it best, the drift would bring it too close.
    {"one_step_stop", 0, {1.3, 0}, {-0.7, 0}, true, 0.5, 1, 0, dash(-83.33), 4, 1,
     "stop -> in next time control", "intercept_ball: near-mode = <stop>.\n"},
    // The drift leaves the ball 0.7 m ahead: no command at all.
    {"one_step_nothing", 0, {1.3, 0}, {-0.4, 0}, true, 0.5, 1, 0, none, 4, 1,
     "decay -> in next time control", "intercept_ball: near-mode = <nothing>.\n"},
    // The best next place closer than c = 0.535 to the body: a dash for the
    // speed that steps off it by player_size + ball_size (0.385), back from
    // a ball in front, forward from one behind. Running at 0.2, the ball
    // 0.5 m in front next cycle: stopping keeps it best, (-0.385 - 0.2) /
    // 0.006; running backward with it behind, (0.385 + 0.2) / 0.006.
    {"one_step_stop_steps_back_from_a_ball_close_in_front", 0, {1.3, 0}, {-0.8, 0}, true, 0.2, 1,
     0, dash(-97.5), 4, 1, "stop -> in next time control",
     "intercept_ball: near-mode = <stop>.\n"},
    {"one_step_stop_steps_forward_from_a_ball_close_behind", 0, {-1.3, 0}, {0.8, 0}, true, -0.2,
     1, 0, dash(97.5), 4, 1, "stop -> in next time control",
     "intercept_ball: near-mode = <stop>.\n"},
    // Running at 0.15 the drift leaves the ball 0.47 m in front, best of
    // all but too close: (-0.385 - 0.15) / 0.006; backward, the mirror.
    {"one_step_nothing_steps_back_from_a_ball_close_in_front", 0, {1.33, 0}, {-0.8, 0}, true,
     0.15, 1, 0, dash(-89.17), 4, 1, "decay -> in next time control",
     "intercept_ball: near-mode = <nothing>.\n"},
    {"one_step_nothing_steps_forward_from_a_ball_close_behind", 0, {-1.33, 0}, {0.8, 0}, true,
     -0.15, 1, 0, dash(89.17), 4, 1, "decay -> in next time control",
     "intercept_ball: near-mode = <nothing>.\n"},
    // The ball 1.2 m behind next cycle: a backward dash brings it to 0.6 m.
    {"one_step_backward", 0, {-1.5, 0}, {0.3, 0}, true, 0, 1, 0, dash(-100), 4, 1,
     "backward -> in next time control", "intercept_ball: near-mode = <backward>.\n"},
};

INSTANTIATE_TEST_SUITE_P(Intercept, InterceptSingle, ::testing::ValuesIn(single_cases),
                         [](const auto& info) { return std::string(info.param.label); });

// The ball from 4 m at 1.2 straight at the player: 4 >= 3 x 1.2, so not
// "coming at me"; a plan of the side computation.
TEST(Intercept, BallComingFromFourMetresIsPlanned) {
  fresh_choice();
  place_ball({4, 0}, {-1.2, 0});
  log_capture log;
  intercept_ball();
  EXPECT_TRUE(intercept_plan.intercept_mode == INTERCEPT_OPTIMAL ||
              intercept_plan.intercept_mode == INTERCEPT_NONTURN);
  if (tracing) {
    EXPECT_NE(log.text().find("intercept_ball: ball moving at side of us.\n"), std::string::npos);
    EXPECT_EQ(log.text().find("directly to me"), std::string::npos);
  }
}

// A ball passing at the side: the plan runs along the body line (nonturn)
// or to the optimal crossing of the ball's path. The nonturn point is the
// nearest crossing of the ball's line with the body line and its two
// parallels, kickable / 2 = 0.55 to the left and kickable - 0.3 = 0.8 to
// the right; it is valid when it lies ahead of the ball, the player is
// there first and waits at most three cycles. The optimal crossing keeps
// a margin of two cycles (safe) unless an opponent is no more than three
// cycles faster than the agent, or the ball moves within 22.5 degrees of
// the line of sight. The plan keeps max(1, t - 1) - 1 of its t cycles.
struct side_case {
  const char* name;
  point me;
  double body_deg;
  point ball;
  point vel;
  bool opponent;  // OPP with my_itime - opp_itime = opp_lead
  int opp_lead;
  int mode;
  point dst;
  int time;
  const char* choice;  // the trace line of the choice
  bool safe;           // the safe crossing was taken
};

void PrintTo(const side_case& c, std::ostream* os) { *os << c.name; }

class InterceptSide : public ::testing::TestWithParam<side_case> {};

TEST_P(InterceptSide, PlanForABallPassingAtTheSide) {
  const side_case& c = GetParam();
  fresh_choice();
  play_world(c.me, c.body_deg * deg);
  agent_record.speed = 0;
  agent_record.now_decide = 1;
  place_ball(c.ball, c.vel);
  if (c.opponent) {
    OPP = &place_opponent({40, 30}, 5);
    opp_itime = 10;
    my_itime = 10 + c.opp_lead;
  }
  log_capture log;
  EXPECT_EQ(intercept_ball(), 0);

  EXPECT_EQ(intercept_plan.intercept_mode, c.mode);
  EXPECT_NEAR(intercept_plan.dst_pos.x, c.dst.x, 0.001);
  EXPECT_NEAR(intercept_plan.dst_pos.y, c.dst.y, 0.001);
  EXPECT_EQ(intercept_plan.time, c.time);
  EXPECT_EQ(intercept_plan.CalcNeed, 0);
  expect_motor(moving);
  if (tracing) {
    const std::string text = log.text();
    EXPECT_NE(text.find("intercept_ball: ball moving at side of us.\n"), std::string::npos);
    EXPECT_NE(text.find(c.choice), std::string::npos) << text;
    EXPECT_EQ(text.find("intercept_ball: use safe optimal cross.\n") != std::string::npos, c.safe)
        << text;
  }
}

constexpr const char* better = "intercept_ball: nonturn path is better.\n";
constexpr const char* unavailable = "intercept_ball: nonturn path unavailble.\n";
constexpr const char* too_timed = "intercept_ball: nonturn path too timed.\n";
constexpr const char* short_way =
    "intercept_ball: on short dists allways use pseudo-optimal mode.\n";
// 0.85 m per cycle along a diagonal.
constexpr double diag = 0.85 / std::numbers::sqrt2;

const side_case side_cases[] = {
    // Across at 1.2 from 10 m to the left: at (8, 0) in 9 cycles, the ball
    // in 11; the safe crossing would take 11.
    {"nonturn_on_the_body_line", {0, 0}, 0, {8, 10}, {0, -1.2}, false, 0, 1, {8, 0}, 7, better,
     true},
    // Up and to the left through (8, 0): the left parallel is crossed
    // nearer, at (7.45, 0.55); 9 cycles, the ball 10.
    {"nonturn_on_the_left_parallel", {0, 0}, 0, {12, -4}, {-diag, diag}, false, 0, 1,
     {7.45, 0.55}, 7, better, true},
    // Down and to the left: the right parallel, at (7.2, -0.8); 8 and 11.
    {"nonturn_on_the_right_parallel", {0, 0}, 0, {12, 4}, {-diag, -diag}, false, 0, 1,
     {7.2, -0.8}, 6, better, true},
    // From behind at 2.0 (15 degrees): the right parallel at (4.94, -0.8)
    // in 6 cycles, two more than the optimal 4: still the nonturn way.
    {"nonturn_two_cycles_slower_still_taken", {0, 0}, 0, {-7, -4},
     {2 * 0.9659258262890683, 2 * 0.25881904510252074}, false, 0, 1, {4.943, -0.8}, 4, better,
     false},
    // The same first plan with the agent at (-20, 10) facing 90 degrees.
    {"nonturn_for_a_turned_agent", {-20, 10}, 90, {-30, 18}, {1.2, 0}, false, 0, 1, {-20, 18},
     7, better, true},
    // At 1.0 from 4 m the ball is at (8, 0) in 4 cycles, the agent in 9.
    {"ball_passes_first", {0, 0}, 0, {8, 4}, {0, -1}, false, 0, 3, {8, -5.658}, 12, unavailable,
     true},
    // Across at 1.2 to (8, 0), reached by the agent in 9 cycles: from 10.5 m
    // the ball needs 12.03 cycles (12), three of waiting, still the nonturn
    // way; from 11 m 12.9 (13), four, too many: the safe crossing instead.
    {"three_cycles_of_waiting", {0, 0}, 0, {8, 10.5}, {0, -1.2}, false, 0, 1, {8, 0}, 7, better,
     true},
    {"four_cycles_of_waiting", {0, 0}, 0, {8, 11}, {0, -1.2}, false, 0, 3, {8, 0.518}, 10,
     unavailable, true},
    // From 10 m at 1.0 the ball needs 15 cycles to (3, 0), the agent 4.
    // It moves 163 degrees off the line of sight: no safe margin.
    {"more_than_three_cycles_of_waiting", {0, 0}, 0, {3, 10}, {0, -1}, false, 0, 3, {3, 4.141},
     5, unavailable, false},
    // Rolling away from the body line at 0.39: (8, 0) lies behind the ball,
    // though its 3 m would take the ball 10 cycles, the agent 9.
    {"crossing_behind_the_ball", {0, 0}, 0, {8, 3}, {0, 0.39}, false, 0, 3, {8, 6.931}, 13,
     unavailable, true},
    // From behind at 2.5 (20 degrees): the right parallel at (7.03, -0.8) in
    // 8 cycles, the ball 9; the ball is met at (0.42, -3.21) in 5.
    {"nonturn_too_slow", {0, 0}, 0, {-10, -7}, {2.349232, 0.855050}, true, 0, 3, {0.419, -3.208},
     3, too_timed, false},
    // Straight at the agent from 4 m at 1.2: met in 2 cycles at 1.672.
    {"short_way_always_optimal", {0, 0}, 0, {4, 0}, {-1.2, 0}, false, 0, 3, {1.672, 0}, 0,
     short_way, false},
    // The ball of ball_passes_first with an opponent as fast as the agent,
    // or three cycles faster: no safe margin. Four cycles faster than the
    // agent, he is left out.
    {"opponent_as_fast_no_margin", {0, 0}, 0, {8, 4}, {0, -1}, true, 0, 3, {8, -4.228}, 9,
     unavailable, false},
    {"opponent_three_cycles_faster_no_margin", {0, 0}, 0, {8, 4}, {0, -1}, true, 3, 3,
     {8, -4.228}, 9, unavailable, false},
    {"opponent_four_cycles_faster_margin", {0, 0}, 0, {8, 4}, {0, -1}, true, 4, 3, {8, -5.658},
     12, unavailable, true},
    // 6 degrees off the line of sight, away: no margin.
    {"along_the_line_of_sight_no_margin", {0, 0}, 0, {8, 2}, {1.5, 0.2}, false, 0, 3,
     {29.548, 4.873}, 30, unavailable, false},
};

INSTANTIATE_TEST_SUITE_P(Intercept, InterceptSide, ::testing::ValuesIn(side_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The cycles of the chosen candidate, read back from its trace line.
int traced_plan_time(const std::string& text, const char* path) {
  const size_t at = text.rfind(path);
  if (at == std::string::npos) return -1;
  const size_t t = text.find(" and time ", at);
  return std::atoi(text.c_str() + t + 10);
}

// A ball passing ahead across the body line: the plan is made at a see,
// followed while the ball is out of view and made anew once it is seen.
TEST(Intercept, PlanKeptWithoutSeeAndRecomputedAfterOne) {
  fresh_choice();
  place_ball({8, 10}, {0, -1.2});
  log_capture log;

  intercept_ball();
  const std::string first = log.text();
  ASSERT_TRUE(intercept_plan.intercept_mode == INTERCEPT_OPTIMAL ||
              intercept_plan.intercept_mode == INTERCEPT_NONTURN);
  ASSERT_EQ(intercept_plan.CalcNeed, 0);
  const int kept = intercept_plan.time;
  ASSERT_GE(kept, 2);
  if (tracing) {
    // A fresh plan of t cycles keeps max(0, t - 2) after its first call.
    const char* path = intercept_plan.intercept_mode == INTERCEPT_OPTIMAL
                           ? "intercept_ball: optimal path:"
                           : "intercept_ball: nonturn path:";
    EXPECT_EQ(kept, std::max(0, traced_plan_time(first, path) - 2)) << first;
  }
  const point dst = intercept_plan.dst_pos;

  // Next cycle: a see without the ball.
  agent_record.motor_command = command_slot{};
  agent_record.current_time = field.time = field.view_time = TEST_TIME + 1;
  intercept_ball();
  const std::string second = log.text().substr(first.size());
  if (tracing) {
    EXPECT_NE(second.find("intercept_ball: moving with previous plan.\n"), std::string::npos);
    EXPECT_EQ(second.find("side of us"), std::string::npos);
  }
  EXPECT_EQ(intercept_plan.time, kept - 1);
  EXPECT_EQ(intercept_plan.dst_pos.x, dst.x);
  EXPECT_EQ(intercept_plan.dst_pos.y, dst.y);
  expect_motor(moving);

  // Then a see with the ball, where it has rolled by now: a plan anew,
  // from the new ball.
  agent_record.motor_command = command_slot{};
  agent_record.current_time = field.time = field.view_time = TEST_TIME + 2;
  place_ball({8, 4}, {0, -1.0}, TEST_TIME + 2);
  const size_t before = log.text().size();
  intercept_ball();
  const std::string third = log.text().substr(before);
  if (tracing) {
    EXPECT_NE(third.find("intercept_ball: ball moving at side of us.\n"), std::string::npos);
    EXPECT_EQ(third.find("previous plan"), std::string::npos);
  }
  EXPECT_FALSE(intercept_plan.dst_pos.x == dst.x && intercept_plan.dst_pos.y == dst.y);
}

// A plan is followed only by the run of the very next cycle. After a pause
// (a hand-over into the behaviour without a new choice, with the ball out
// of view) the plan is made anew, as a new choice would make it, for the
// ball as the world now remembers it.
struct plan_gap_case {
  const char* name;
  int cycles_since;
  bool follows;
};

void PrintTo(const plan_gap_case& c, std::ostream* os) { *os << c.name; }

class InterceptPlanAge : public ::testing::TestWithParam<plan_gap_case> {};

TEST_P(InterceptPlanAge, FollowedOnlyFromTheLastCycle) {
  const plan_gap_case& c = GetParam();
  const int now = TEST_TIME + c.cycles_since;
  const point ball_now{8, 4};
  const point vel_now{0, -1.0};

  // What a new choice would plan for the ball as it is remembered now.
  fresh_choice();
  agent_record.current_time = field.time = field.view_time = now;
  place_ball(ball_now, vel_now, now - 1);
  intercept_ball();
  const point fresh = intercept_plan.dst_pos;

  // The plan made in cycle 100 for the ball seen then.
  fresh_choice();
  place_ball({8, 10}, {0, -1.2});
  intercept_ball();
  ASSERT_EQ(intercept_plan.CalcNeed, 0);
  const point old_dst = intercept_plan.dst_pos;
  const int old_time = intercept_plan.time;
  ASSERT_GE(old_time, 2);
  ASSERT_FALSE(old_dst.x == fresh.x && old_dst.y == fresh.y);

  // The run now: a see without the ball, no new choice asked for.
  agent_record.motor_command = command_slot{};
  agent_record.current_time = field.time = field.view_time = now;
  agent_record.now_decide = 0;
  place_ball(ball_now, vel_now, now - 1);
  log_capture log;
  intercept_ball();

  if (c.follows) {
    EXPECT_EQ(intercept_plan.dst_pos.x, old_dst.x);
    EXPECT_EQ(intercept_plan.dst_pos.y, old_dst.y);
    EXPECT_EQ(intercept_plan.time, old_time - 1);
  } else {
    EXPECT_DOUBLE_EQ(intercept_plan.dst_pos.x, fresh.x);
    EXPECT_DOUBLE_EQ(intercept_plan.dst_pos.y, fresh.y);
  }
  expect_motor(moving);
  if (tracing) {
    const bool followed = log.text().find("intercept_ball: moving with previous plan.\n") !=
                          std::string::npos;
    EXPECT_EQ(followed, c.follows) << log.text();
  }
}

INSTANTIATE_TEST_SUITE_P(Intercept, InterceptPlanAge,
                         ::testing::Values(plan_gap_case{"next_cycle", 1, true},
                                           plan_gap_case{"a_cycle_missed", 2, false},
                                           plan_gap_case{"fifty_cycles_on", 50, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plan whose cycles ran out is made anew even without a see.
TEST(Intercept, PlanRecomputedWhenItsTimeRunsOut) {
  fresh_choice();
  agent_record.now_decide = 0;
  place_ball({8, 10}, {0, -1.2}, TEST_TIME - 1);
  intercept_plan.CalcNeed = 0;
  intercept_plan.time = 0;
  intercept_plan.dst_pos = {-20, -20};
  intercept_plan.last_run = TEST_TIME - 1;
  intercept_ball();
  EXPECT_GT(intercept_plan.dst_pos.x, 0);
  EXPECT_TRUE(intercept_plan.intercept_mode == INTERCEPT_OPTIMAL ||
              intercept_plan.intercept_mode == INTERCEPT_NONTURN);
}

// A plan's destination reached: a running player brakes, a slow one turns
// to the ball; either way the plan is done and a new choice is asked for.
TEST(Intercept, ArrivalBrakesOrTurns) {
  const struct {
    double speed;
    motor want;
    const char* text;
  } cases[] = {
      {0.5, dash(-83.33), "in target pos - brake"},
      // (1 + inertia 5 x 0.1) x 45 degrees.
      {0.1, turn(67.5), "in target pos - turn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    fresh_choice();
    agent_record.now_decide = 0;
    agent_record.speed = c.speed;
    // Out of the last see, so that the plan is followed.
    place_ball({8, 8}, {0, -1.0}, TEST_TIME - 1);
    // A plan followed since the last cycle.
    intercept_plan.CalcNeed = 0;
    intercept_plan.time = 5;
    intercept_plan.dst_pos = {0.1, 0};
    intercept_plan.last_run = TEST_TIME - 1;

    EXPECT_EQ(intercept_ball(), 1);
    expect_motor(c.want);
    EXPECT_STREQ(intercept_plan.target_text, c.text);
    EXPECT_EQ(intercept_plan.CalcNeed, 1);
    EXPECT_EQ(agent_record.now_decide, 1);
  }
}

// A plan followed since the last cycle, toward dst, the ball out of view
// and rolling far off.
void following_plan(int time_before_call, point dst, int now = TEST_TIME) {
  agent_record.now_decide = 0;
  agent_record.current_time = field.time = field.view_time = now;
  place_ball({agent_record.pos.x + 20, 10}, {0.5, 0}, now - 1);
  intercept_plan.CalcNeed = 0;
  intercept_plan.time = time_before_call;
  intercept_plan.dst_pos = dst;
  intercept_plan.last_run = now - 1;
}

// The distance at which the plan's point counts as reached: the full kick
// reach 1.1 with 7 or more cycles left, shrinking by up to (player_rand +
// ball_rand) / 2 = 0.075 as the plan runs out (by 0.0375 with 4 left);
// the goalie's 2.0 - 0.15 whatever is left. A point found within it is
// reached in the next cycle's run.
struct arrival_case {
  const char* name;
  int goalie;
  int cycles_left;  // after the run's own count down
  double dist;      // of the plan's point straight ahead
  bool reached;
};

void PrintTo(const arrival_case& c, std::ostream* os) { *os << c.name; }

class InterceptArrival : public ::testing::TestWithParam<arrival_case> {};

TEST_P(InterceptArrival, RadiusShrinksAsThePlanRunsOut) {
  const arrival_case& c = GetParam();
  fresh_choice(c.goalie);
  following_plan(c.cycles_left + 1, {c.dist, 0});
  EXPECT_EQ(intercept_ball(), 0);
  EXPECT_EQ(intercept_plan.CalcNeed, 0);

  agent_record.motor_command = command_slot{};
  following_plan(c.cycles_left, {c.dist, 0}, TEST_TIME + 1);
  EXPECT_EQ(intercept_ball(), c.reached ? 1 : 0);
  EXPECT_EQ(intercept_plan.CalcNeed, c.reached ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Intercept, InterceptArrival,
    ::testing::Values(arrival_case{"seven_left_within_the_kick_reach", 0, 7, 1.09, true},
                      arrival_case{"seven_left_beyond_the_kick_reach", 0, 7, 1.11, false},
                      arrival_case{"four_left_within", 0, 4, 1.05, true},
                      arrival_case{"four_left_beyond", 0, 4, 1.07, false},
                      arrival_case{"one_left_within", 0, 1, 1.02, true},
                      arrival_case{"one_left_beyond", 0, 1, 1.03, false},
                      arrival_case{"goalie_within", 1, 1, 1.84, true},
                      arrival_case{"goalie_beyond", 1, 7, 1.86, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Within 26.25 m of the half-way line the run to the plan's point steps
// around a player in the way (a turn of 60 degrees to the free side);
// nearer the goals it runs straight on (a full dash).
struct avoidance_case {
  const char* name;
  double x;
  motor want;
};

void PrintTo(const avoidance_case& c, std::ostream* os) { *os << c.name; }

class InterceptAvoidance : public ::testing::TestWithParam<avoidance_case> {};

TEST_P(InterceptAvoidance, AroundAPlayerInTheWayOnlyInMidfield) {
  const avoidance_case& c = GetParam();
  fresh_choice();
  agent_record.pos = {c.x, 0};
  place_teammate({c.x + 0.9, 0}, 8);
  following_plan(5, {c.x + 10, 0});
  EXPECT_EQ(intercept_ball(), 0);
  expect_motor(c.want);
}

INSTANTIATE_TEST_SUITE_P(Intercept, InterceptAvoidance,
                         ::testing::Values(avoidance_case{"centre", 0, turn(60)},
                                           avoidance_case{"just_inside_midfield", 26, turn(60)},
                                           avoidance_case{"at_the_limit", 26.25, dash(100)},
                                           avoidance_case{"own_third", -30, dash(100)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Intercept, PrintParamsTwice) {
  if (!tracing) GTEST_SKIP() << "print-params writes only into the trace";
  fresh_choice();
  std::snprintf(intercept_plan.target_text, sizeof intercept_plan.target_text, "%s",
                "ball move direct to me");
  intercept_plan.intercept_mode = INTERCEPT_DIRECT_TO_US;
  log_capture log;
  intercept_print_params();
  EXPECT_EQ(log.text(), "ball move direct to me mode <direct_to_us>");
  intercept_print_params();
  EXPECT_EQ(log.text(),
            "ball move direct to me mode <direct_to_us>"
            "no target mode <unknown>");
  EXPECT_EQ(intercept_plan.intercept_mode, 0);
}

// A log whose every write calls intercept_ball once more, as a behaviour
// run from inside it would: the inner call must return 0 and change
// nothing.
struct reentry_probe {
  int calls = 0;
  int results = 0;
  bool changed = false;
};
reentry_probe probe;

ssize_t reenter_on_write(void*, const char*, size_t size) {
  static bool inside = false;
  if (inside) return static_cast<ssize_t>(size);
  inside = true;
  const intercept_plan_t plan = intercept_plan;
  const command_slot slot = agent_record.motor_command;
  const int now_decide = agent_record.now_decide;
  probe.results += intercept_ball();
  ++probe.calls;
  if (std::memcmp(&plan, &intercept_plan, sizeof plan) != 0 ||
      std::memcmp(&slot, &agent_record.motor_command, sizeof slot) != 0 ||
      now_decide != agent_record.now_decide)
    probe.changed = true;
  inside = false;
  return static_cast<ssize_t>(size);
}

TEST(Intercept, CallFromInsideChangesNothing) {
  if (!tracing) GTEST_SKIP() << "the inner calls come through the trace";
  fresh_choice();
  place_ball({3, 0}, {-1.2, 0});
  probe = reentry_probe{};
  cookie_io_functions_t io{};
  io.write = reenter_on_write;
  FILE* hook = fopencookie(nullptr, "w", io);
  ASSERT_NE(hook, nullptr);
  std::setvbuf(hook, nullptr, _IONBF, 0);
  set_log_file(hook);
  intercept_ball();
  set_log_file(nullptr);
  std::fclose(hook);

  EXPECT_GT(probe.calls, 0);
  EXPECT_EQ(probe.results, 0);
  EXPECT_FALSE(probe.changed);
  // The outer call did its work, and the guard is down again afterwards.
  expect_motor(dash(100));
  agent_record.motor_command = command_slot{};
  intercept_ball();
  expect_motor(dash(100));
}

}  // namespace
