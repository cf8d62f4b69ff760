/*
 * Checks which behaviour the play decisions choose, by the name found for agent_record.behave.
 * Situation rows write the ball-control code and the race times straight into the globals and call
 * decide(), so the race itself plays no part. Rating rows hand four ready numbers to
 * choose_with_ball(), which tests the comparison apart from the estimators; the last test calls
 * decide_with_ball(), which makes the ratings itself. Each case calls play_world() first and puts
 * its own settings on top.
 */
#include "play/decisions.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "link/playmode.h"
#include "play/draw.h"
#include "play/dribble_state.h"
#include "play/estimators.h"
#include "play/pass_estimate.h"
#include "play/play_world.h"
#include "play/race.h"
#include "runtime/behaviour_table.h"
#include "runtime/log_capture.h"
#include "world/helpers.h"

namespace {

// Looks the behaviour up in the table, so that a failure shows a readable name; a pointer the
// table does not hold gives "none".
std::string behaviour_name() {
  const behaviour_entry* e = find_behaviour(agent_record.behave);
  return e ? e->name : "none";
}

// The position goes into a player record and itime into the matching race global. Neither is
// computed from the other, so a row must keep the two plausible itself.
struct racer {
  point pos;
  int itime;
};

enum tiredness { RESTED, TIRED_STRICT, TIRED };  // stamina_low(1) only, or both

// One decision of decide(). Rows close to each other often hold a limit from both sides: with a
// midfielder at x 0, teammate_ball_midfield_back has the ball at x -27 and expects "defensive
// pos", teammate_ball_midfield_up has it at -20 and expects "offensive pos". The fields with
// defaults stand last, so that most rows can end at the expected name.
struct situation_row {
  const char* name;
  int wwb;
  int role;
  point me;
  point ball;
  std::optional<racer> tm1;
  std::optional<racer> tm2;
  std::optional<racer> opp;
  // To be read against the racers' times: opponent_i_am_quick_attack has 2 against TM1's 3. In
  // vs_one_tm1_beyond_ball_attack the agent's 3 still attacks, but a TM2 with time 1 turns the
  // same scene into "cover zone".
  int my_itime;
  tiredness tired;
  const char* expected;
  // Goes to cross_outfield. With the ball near, 1 turns a midfielder's "intercept ball" into
  // "slowly go to ball", while a forward still intercepts.
  int cross = 0;
  // Goes to someone_at_ball. It is the only difference between opponent_tm2_quick_forward (1,
  // "defensive pos") and opponent_forward_supports_when_free (0, "offensive pos"). To set it, a
  // row must also give cross.
  int someone = 0;
  bool dir_unknown = false;
};

// Googletest finds this overload through the argument's type and prints the row's name instead of
// its raw bytes.
void PrintTo(const situation_row& r, std::ostream* os) { *os << r.name; }

class PlayOnDecision : public ::testing::TestWithParam<situation_row> {};

TEST_P(PlayOnDecision, ChoosesBySituation) {
  const situation_row& r = GetParam();
  play_world(r.me, 0);
  test_formation.role = r.role;
  place_ball(r.ball);
  // Taken from the row, not from Who_control_ball(), so a row can also try a code the race does
  // not give, such as 7.
  field.who_with_ball = r.wwb;
  cross_outfield = r.cross;
  field.someone_at_ball = r.someone;
  // Pointer and time are set together, and the pointer refers to the record in the world, not to
  // the row. Without a racer both stay as play_world() left them.
  if (r.tm1) {
    TM1 = &place_teammate(r.tm1->pos, 8);
    tm1_itime = r.tm1->itime;
  }
  if (r.tm2) {
    TM2 = &place_teammate(r.tm2->pos, 9);
    tm2_itime = r.tm2->itime;
  }
  if (r.opp) {
    OPP = &place_opponent(r.opp->pos, 5);
    opp_itime = r.opp->itime;
  }
  my_itime = r.my_itime;
  if (r.tired == TIRED) agent_record.stamina = 1000;
  // 2000 with this effort is meant to be low for stamina_low(1) only; the 1000 of TIRED is low for
  // both tests.
  if (r.tired == TIRED_STRICT) {
    agent_record.stamina = 2000;
    agent_record.effort = 0.9;
  }
  if (r.dir_unknown) agent_record.body_dir = DIR_ERR;
  decide();
  EXPECT_EQ(behaviour_name(), r.expected);
}

constexpr int M = ROLE_M, F = ROLE_F, D = ROLE_D, S = ROLE_S;
constexpr std::optional<racer> none = std::nullopt;

// The test formation: active radius 10, passive radius 20, pressing 1,
// defence position (-20, 0).
const situation_row situation_rows[] = {
    {"lost_ball_searches", WWB_NOT_IN_MEMORY, M, {0, 0}, {5, 0}, none, none, none, 100, RESTED, "search ball"},
    {"code_7_is_an_error", 7, M, {0, 0}, {5, 0}, none, none, none, 100, RESTED, "slowly go to ball"},
    {"unknown_goes_slowly", WWB_UNKNOWN, M, {0, 0}, {5, 0}, none, none, none, 100, RESTED, "slowly go to ball"},
    {"near_intercepts", WWB_I_NEAR, M, {0, 0}, {5, 0}, none, none, none, 3, RESTED, "intercept ball"},
    {"near_outfield_goes_slowly", WWB_I_NEAR, M, {0, 0}, {5, 0}, none, none, none, 3, RESTED, "slowly go to ball", 1},
    {"near_outfield_forward_intercepts", WWB_I_NEAR, F, {0, 0}, {5, 0}, none, none, none, 3, RESTED, "intercept ball", 1},
    {"middle_outfield_goes_slowly", WWB_I_MIDDLE, D, {0, 0}, {15, 0}, none, none, none, 9, RESTED, "slowly go to ball", 1},
    {"far_without_stamina_goes_slowly", WWB_I_FAR, M, {0, 0}, {30, 0}, none, none, none, 20, TIRED, "slowly go to ball"},
    {"far_rested_intercepts", WWB_I_FAR, M, {0, 0}, {30, 0}, none, none, none, 20, RESTED, "intercept ball"},
    {"with_teammate_no_tm1_goes_slowly", WWB_I_AND_TEAMMATE, M, {-10, 0}, {-5, 0}, none, none, none, 3, RESTED, "slowly go to ball"},
    {"with_teammate_risky_intercepts", WWB_I_AND_TEAMMATE, M, {10, 0}, {15, 0}, none, none, none, 3, RESTED, "intercept ball"},
    {"with_teammate_tired_watches", WWB_I_AND_TEAMMATE, M, {-10, 0}, {-5, 0}, racer{{-3, 0}, 3}, none, none, 3, TIRED, "see ball"},
    {"with_teammate_intercepts", WWB_I_AND_TEAMMATE, M, {-10, 0}, {-5, 0}, racer{{-3, 0}, 3}, none, none, 3, RESTED, "intercept ball"},
    {"with_opponent_no_tm1_risky", WWB_I_AND_OPPONENT, M, {-30, 0}, {-25, 0}, none, none, racer{{-20, 0}, 3}, 3, RESTED, "intercept ball"},
    {"with_opponent_at_ball_attacks", WWB_I_AND_OPPONENT, M, {-30, 0}, {-25, 0}, none, none, racer{{-25, 0.5}, 0}, 3, RESTED, "attack player"},
    {"with_opponent_tm1_intercepts", WWB_I_AND_OPPONENT, M, {-30, 0}, {-25, 0}, racer{{-20, 0}, 5}, none, racer{{-25, 0.5}, 0}, 3, RESTED, "intercept ball"},
    {"with_opponent_none_known", WWB_I_AND_OPPONENT, M, {-30, 0}, {-25, 0}, racer{{-20, 0}, 5}, none, none, 3, RESTED, "slowly go to ball"},
    {"with_opponent_behind_tired_far", WWB_I_AND_OPPONENT, M, {30, 0}, {10, 0}, racer{{5, 0}, 5}, none, racer{{12, 0}, 0}, 15, TIRED, "slowly go to ball"},
    {"teammate_ball_deep_watches", WWB_TEAMMATE, M, {-45, 0}, {-40, 0}, racer{{-40, 1}, 0}, none, none, 5, RESTED, "see ball"},
    {"teammate_ball_tired_watches", WWB_TEAMMATE, M, {0, 0}, {5, 0}, racer{{5, 1}, 0}, none, none, 5, TIRED_STRICT, "see ball"},
    {"teammate_ball_own_half_sweeper", WWB_TEAMMATE, S, {-30, 0}, {-25, 0}, racer{{-25, 1}, 0}, none, none, 5, RESTED, "cover gate"},
    {"teammate_ball_own_half_defender", WWB_TEAMMATE, D, {-30, 0}, {-25, 0}, racer{{-25, 1}, 0}, none, none, 5, RESTED, "defensive pos"},
    {"teammate_ball_own_half_forward", WWB_TEAMMATE, F, {-30, 0}, {-25, 0}, racer{{-25, 1}, 0}, none, none, 5, RESTED, "offensive pos"},
    {"teammate_ball_ahead_forward", WWB_TEAMMATE, F, {0, 0}, {10, 0}, racer{{10, 1}, 0}, none, none, 5, RESTED, "fast attacking"},
    {"teammate_ball_midfield_back", WWB_TEAMMATE, M, {0, 0}, {-27, 0}, racer{{-27, 1}, 0}, none, none, 5, RESTED, "defensive pos"},
    {"teammate_ball_midfield_up", WWB_TEAMMATE, M, {0, 0}, {-20, 0}, racer{{-20, 1}, 0}, none, none, 5, RESTED, "offensive pos"},
    {"teammate_ball_defender_near", WWB_TEAMMATE, D, {0, 0}, {9, 0}, racer{{9, 1}, 0}, none, none, 5, RESTED, "defensive pos"},
    {"teammate_ball_defender_far_up", WWB_TEAMMATE, D, {0, 0}, {20, 0}, racer{{20, 1}, 0}, none, none, 5, RESTED, "cover zone"},
    {"opponent_no_tm1_risky", WWB_OPPONENT, M, {-10, 0}, {-5, 0}, none, none, racer{{-4, 0}, 3}, 5, RESTED, "intercept ball"},
    {"opponent_far_ahead_of_midfielder", WWB_OPPONENT, M, {0, 0}, {25, 0}, racer{{30, 0}, 5}, none, racer{{26, 0}, 0}, 8, RESTED, "offensive pos"},
    {"opponent_no_tm1_attacks", WWB_OPPONENT, M, {0, 0}, {5, 0}, none, none, racer{{5, 1}, 0}, 5, RESTED, "attack player"},
    {"opponent_i_am_quick_attack", WWB_OPPONENT, M, {0, 0}, {5, 0}, racer{{10, 0}, 3}, none, racer{{5, 1}, 0}, 2, RESTED, "attack player"},
    {"opponent_i_am_quick_behind_ball", WWB_OPPONENT, M, {20, 0}, {5, 0}, racer{{10, 0}, 3}, none, racer{{5, 1}, 0}, 2, RESTED, "defensive pos"},
    {"opponent_i_am_quick_aside", WWB_OPPONENT, M, {0, 20}, {-15, 0}, racer{{-10, 0}, 3}, none, racer{{-15, 1}, 0}, 2, RESTED, "attack player"},
    {"opponent_i_am_quick_covers", WWB_OPPONENT, M, {0, 2}, {-15, 0}, racer{{-10, 0}, 3}, none, racer{{-15, 1}, 0}, 2, RESTED, "cover zone"},
    {"opponent_i_am_quick_forward", WWB_OPPONENT, F, {-1, 2}, {-15, 0}, racer{{-10, 0}, 3}, none, racer{{-15, 1}, 0}, 2, RESTED, "defensive pos"},
    {"opponent_tm2_quick_ball_behind", WWB_OPPONENT, M, {0, 0}, {-15, 0}, racer{{-10, 0}, 3}, racer{{-12, 0}, 4}, racer{{-15, 1}, 0}, 9, RESTED, "cover zone"},
    {"opponent_tm2_quick_sweeper", WWB_OPPONENT, S, {-30, 0}, {-25, 0}, racer{{-20, 0}, 3}, racer{{-22, 0}, 4}, racer{{-25, 1}, 0}, 9, RESTED, "cover gate"},
    {"opponent_tm2_quick_forward", WWB_OPPONENT, F, {-30, 0}, {-25, 0}, racer{{-20, 0}, 3}, racer{{-22, 0}, 4}, racer{{-25, 1}, 0}, 9, RESTED, "defensive pos", 0, 1},
    {"opponent_forward_supports_when_free", WWB_OPPONENT, F, {-30, 0}, {-25, 0}, racer{{-20, 0}, 3}, racer{{-22, 0}, 4}, racer{{-25, 1}, 0}, 9, RESTED, "offensive pos"},
    {"opponent_tm2_quick_midfield_line", WWB_OPPONENT, M, {-15, 0}, {-12, 0}, racer{{-10, 0}, 3}, racer{{-11, 0}, 4}, racer{{-12, 1}, 0}, 9, RESTED, "defensive pos"},
    {"opponent_near_defender_attacks", WWB_OPPONENT, D, {-20, 0}, {-15, 0}, racer{{-25, 0}, 3}, none, racer{{-15, 1}, 0}, 9, RESTED, "attack player"},
    {"opponent_near_tm1_beyond_midfielder", WWB_OPPONENT, M, {-20, 0}, {-15, 0}, racer{{-10, 0}, 3}, none, racer{{-15, 1}, 0}, 9, RESTED, "attack player"},
    {"opponent_near_same_side_covers", WWB_OPPONENT, M, {-20, 0}, {-15, 0}, racer{{-25, 0}, 3}, none, racer{{-15, 1}, 0}, 9, RESTED, "cover zone"},
    {"opponent_near_passed_goes_up", WWB_OPPONENT, M, {20, 0}, {12, 0}, racer{{5, 0}, 3}, none, racer{{12, 1}, 0}, 9, RESTED, "offensive pos"},
    {"opponent_middle_sweeper", WWB_OPPONENT, S, {-30, 0}, {-15, 0}, racer{{-35, 0}, 3}, none, racer{{-15, 1}, 0}, 9, RESTED, "cover gate"},
    {"opponent_middle_forward", WWB_OPPONENT, F, {-5, 0}, {10, 0}, racer{{-10, 0}, 3}, none, racer{{10, 1}, 0}, 9, RESTED, "defensive pos", 0, 1},
    {"opponent_far_behind", WWB_OPPONENT, M, {10, 0}, {-20, 0}, racer{{-15, 0}, 3}, none, racer{{-20, 1}, 0}, 9, RESTED, "defensive pos"},
    {"opponent_far_defender_line_covers", WWB_OPPONENT, D, {-10, 0}, {20, 0}, racer{{-15, 0}, 3}, none, racer{{20, 1}, 0}, 9, RESTED, "cover zone"},
    {"opponent_far_defender_line_defends", WWB_OPPONENT, D, {-10, 0}, {-5, 25}, racer{{-15, 0}, 3}, none, racer{{-5, 26}, 0}, 9, RESTED, "defensive pos"},
    {"vs_one_up_field_offensive", WWB_OPP_VS_ONE, M, {0, 0}, {25, 0}, racer{{25, 1}, 0}, none, racer{{25, -1}, 0}, 9, RESTED, "offensive pos"},
    {"vs_one_up_field_forward", WWB_OPP_VS_ONE, F, {0, 0}, {25, 0}, racer{{25, 1}, 0}, none, racer{{25, -1}, 1}, 9, RESTED, "fast attacking"},
    {"vs_one_tm1_beyond_ball_attack", WWB_OPP_VS_ONE, M, {0, 0}, {5, 0}, racer{{7, 0}, 0}, none, racer{{5, 1}, 0}, 3, RESTED, "attack player"},
    {"vs_one_tm2_faster_covers", WWB_OPP_VS_ONE, M, {0, 0}, {5, 0}, racer{{7, 0}, 0}, racer{{6, 0}, 1}, racer{{5, 1}, 0}, 3, RESTED, "cover zone"},
    {"vs_one_tm1_behind_passed_covers", WWB_OPP_VS_ONE, M, {8, 0}, {5, 0}, racer{{12, 0}, 0}, none, racer{{5, 1}, 0}, 3, RESTED, "cover zone"},
    {"vs_one_middle_sweeper", WWB_OPP_VS_ONE, S, {-10, 0}, {5, 0}, racer{{5, 1}, 0}, none, racer{{5, -1}, 0}, 9, RESTED, "cover gate"},
    {"vs_one_far_behind_midfielder", WWB_OPP_VS_ONE, M, {15, 0}, {-10, 0}, racer{{-10, 1}, 0}, none, racer{{-10, -1}, 0}, 9, RESTED, "defensive pos"},
    {"vs_many_tired_watches", WWB_OPP_VS_MANY, M, {0, 0}, {5, 0}, racer{{5, 1}, 0}, none, racer{{5, -1}, 0}, 9, TIRED_STRICT, "see ball"},
    {"vs_many_defender_line", WWB_OPP_VS_MANY, D, {-10, 0}, {-25, 0}, racer{{-25, 1}, 0}, none, racer{{-25, -1}, 0}, 9, RESTED, "defensive pos"},
    {"vs_many_midfielder_offensive", WWB_OPP_VS_MANY, M, {0, 0}, {5, 0}, racer{{5, 1}, 0}, none, racer{{5, -1}, 0}, 9, RESTED, "offensive pos"},
};

// The row names become parts of the test names, so they must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Situations, PlayOnDecision, ::testing::ValuesIn(situation_rows),
                         [](const auto& info) { return std::string(info.param.name); });

struct with_ball_row {
  const char* name;
  int role;
  point me;
  // Handed to choose_with_ball() in this order. The row shot_equal_to_pass works out its third
  // number with the ramp from x -26.25 to 21, so that it ties with the weighted 0.5 of the second;
  // the tie goes to "shoot", as does a row of four zeros.
  double c, p0, s, d;
  const char* expected;
};

void PrintTo(const with_ball_row& r, std::ostream* os) { *os << r.name; }

class WithBallDecision : public ::testing::TestWithParam<with_ball_row> {};

// Some rows share their ratings and differ in place only. With 0.3, 0, 0.1 and 0.2 a midfielder at
// x -10 clears the ball and at x 10 dribbles. With 0, 0, 0.1 and 0.2 a forward passes to the wing
// from (40, 5), to the centre from (40, 25), and dribbles at (20, 0).
TEST_P(WithBallDecision, WeighsTheFourRatings) {
  const with_ball_row& r = GetParam();
  play_world(r.me, 0);
  test_formation.role = r.role;
  queue_rand(0);  // a forward's draw leaves the pass weight at 1 below x 21
  choose_with_ball(r.c, r.p0, r.s, r.d);
  EXPECT_EQ(behaviour_name(), r.expected);
}

const with_ball_row with_ball_rows[] = {
    {"pass_beats_dribble", M, {-20, 0}, 0.2, 0.7, 0.1, 0.3, "pass"},
    {"hack_pass_beats_close_dribble", M, {-7, 0}, 0.2, 0.7, 0.1, 0.68, "pass"},
    {"shot_equal_to_pass", M, {-20, 0}, 0.2, 0.5, 0.5 * (1 - 0.14 * ramp(-20, -26.25, 21)), 0.1, "shoot"},
    {"weak_pass_clears_up_field", M, {-20, 0}, 0.35, 0.3, 0.0, 0.1, "clear ball"},
    {"weak_pass_shoots_out_deep", D, {-35, 25}, 0.35, 0.3, 0.0, 0.1, "shoot out"},
    {"dribble_below_shot_shoots", M, {10, 0}, 0.1, 0.0, 0.5, 0.4, "shoot"},
    {"defender_deep_weak_dribble", D, {-30, 25}, 0.1, 0.0, 0.0, 0.2, "shoot out"},
    {"forward_in_box_wing_pass", F, {40, 5}, 0.0, 0.0, 0.1, 0.2, "pass to std wing"},
    {"forward_on_wing_center_pass", F, {40, 25}, 0.0, 0.0, 0.1, 0.2, "pass to std center"},
    {"forward_elsewhere_dribbles", F, {20, 0}, 0.0, 0.0, 0.1, 0.2, "dribble"},
    {"below_threshold_own_half_clears", M, {-10, 0}, 0.3, 0.0, 0.1, 0.2, "clear ball"},
    {"dribble_wins", M, {10, 0}, 0.3, 0.0, 0.1, 0.2, "dribble"},
    {"all_zero_shoots", M, {0, 0}, 0.0, 0.0, 0.0, 0.0, "shoot"},
    {"own_area_dribble_beats_pass", M, {-45, 0}, 0.35, 0.3, 0.0, 0.5, "dribble"},
    {"own_area_pass", M, {-45, 0}, 0.35, 0.6, 0.0, 0.5, "pass"},
};

INSTANTIATE_TEST_SUITE_P(Ratings, WithBallDecision, ::testing::ValuesIn(with_ball_rows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WithBallDecisionRules, OwnPenaltyAreaRules) {
  // Outside play on the pass goes.
  play_world({-45, 0}, 0);
  // The play mode alone decides here: the pass is chosen although it has only 0.1 against the
  // dribble's 0.9.
  field.playmode = PM_FREE_KICK_L;
  choose_with_ball(0.35, 0.1, 0.0, 0.9);
  EXPECT_EQ(behaviour_name(), "pass");
  // An opponent nearer than 3 x player_max_speed: the ball goes out.
  play_world({-45, 0}, 0);
  // Two metres ahead of the agent. The ratings are those of the case above, so the changed result
  // comes from the opponent and the play mode.
  place_opponent({-43, 0});
  choose_with_ball(0.35, 0.1, 0.0, 0.9);
  EXPECT_EQ(behaviour_name(), "shoot out");
  // Without the own direction the general comparison decides: the dribble
  // is below the clearing threshold in the own half.
  play_world({-45, 0}, 0);
  // With the direction known, the dribble's 0.5 beats the pass's 0.3, and the clearing rating of
  // 0.6, the highest of all, does not count.
  choose_with_ball(0.6, 0.3, 0.0, 0.5);
  EXPECT_EQ(behaviour_name(), "dribble");
  // The world is not rebuilt, so the lost direction is the only change between the two calls, and
  // the second must replace the "dribble" left by the first.
  agent_record.body_dir = DIR_ERR;
  choose_with_ball(0.6, 0.3, 0.0, 0.5);
  EXPECT_EQ(behaviour_name(), "clear ball");
}

TEST(WithBallDecisionRules, ForwardsPassWeightDependsOnTheDraw) {
  // Below x 21 the ramp is 0: a draw of 0..4 keeps p, 5..9 takes 0.9 of it.
  for (int draw : {4, 5}) {
    play_world({10, 0}, 0);
    test_formation.role = ROLE_F;
    queue_rand(draw);
    // The dribble's 0.56 lies between the two possible pass values: draw 4 keeps 0.6, which beats
    // it, and draw 5 gives 0.9 x 0.6 = 0.54, which does not.
    choose_with_ball(0.0, 0.6, 0.0, 0.56);
    EXPECT_EQ(behaviour_name(), draw == 4 ? "pass" : "dribble") << draw;
  }
  // No pass candidate: no draw at all.
  play_world({10, 0}, 0);
  test_formation.role = ROLE_F;
  queue_rand(7);
  choose_with_ball(0.0, 0.0, 0.0, 0.5);
  // The queued 7 comes out here only if choose_with_ball() left it in the queue.
  EXPECT_EQ(draw_rand(), 7);
}

// With the ball the four ratings are made in a fixed order: clearing,
// pass (which also names the candidates), shot, dribble (which rebuilds
// the dribble picture and ends a delayed pass), and only then compared.
TEST(WithBallDecisionRules, RatesPassThenShotThenDribble) {
  play_world({-10, 0}, 0);
  see_goalposts();
  // 0.6 m in front of the agent, the same distance as in the scene where it controls the ball.
  place_ball({-9.4, 0});
  // The only teammate in the world, so a valid pass candidate has to be number 9.
  place_teammate({0, 5}, 9);
  // Set beforehand, so that the delay_pass of 0 checked below shows that the decision ended the
  // delay.
  set_dribble_delay_flag();
  // Has to exist before the decision runs, or the headings searched for below would not be caught.
  log_capture log;
  decide_with_ball();
  EXPECT_TRUE(pass_candidate1.valid);
  EXPECT_EQ(pass_candidate1.unum, 9);
  EXPECT_TRUE(dribble_picture_current());
  EXPECT_EQ(dribble_task.delay_pass, 0);
  // Which behaviour wins depends on the computed ratings and is left open; it only has to be one
  // from the table.
  EXPECT_NE(find_behaviour(agent_record.behave), nullptr);
  // The order can be read only from the trace, so it is checked only when tracing is on; the
  // checks above hold either way.
  if (tracing) {
    const std::string text = log.text();
    const size_t pass = text.find("********** Pass estimation ***********\n");
    const size_t shot = text.find("*********** Shoot estimation ***********\n");
    const size_t dribble = text.find("*********** Dribble estimation ***********\n");
    const size_t compared = text.find("===== Shoot estimate =");
    // These must come before the comparisons: npos is the largest size_t, so a missing dribble
    // heading, for example, would still pass as standing after the shot's.
    ASSERT_NE(pass, std::string::npos);
    ASSERT_NE(shot, std::string::npos);
    ASSERT_NE(dribble, std::string::npos);
    ASSERT_NE(compared, std::string::npos);
    EXPECT_LT(pass, shot);
    EXPECT_LT(shot, dribble);
    EXPECT_LT(dribble, compared);
  }
}

}  // namespace
