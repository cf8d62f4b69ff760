#include "play/dispatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "link/parser.h"
#include "link/playmode.h"
#include "play/clearing.h"
#include "play/cover.h"
#include "play/decide.h"
#include "play/goalie_behaviours.h"
#include "play/play_world.h"
#include "play/positioning.h"
#include "play/race.h"
#include "play/search.h"
#include "play/set_plays.h"
#include "play/motor_expect.h"
#include "play/pass.h"
#include "runtime/agent.h"
#include "runtime/behaviour_table.h"
#include "world/hear.h"
#include "world/sensoric.h"

namespace {

std::string behaviour_name() {
  const behaviour_entry* e = find_behaviour(agent_record.behave);
  return e ? e->name : "none";
}

// The agent 10 m behind the ball and on its opponent kick-off point (the
// test formation's (-15, 0)); its own kick-off point (-10, 0) is 5 m away.
void restart_world() {
  play_world({-15, 0}, 0);
  place_ball({-5, 0});
  field.who_with_ball = WWB_UNKNOWN;
}

struct mode_row {
  const char* name;
  int playmode;
  int half;
  const char* field_player;
  const char* goalie;
};

void PrintTo(const mode_row& r, std::ostream* os) { *os << r.name; }

class DispatchByMode : public ::testing::TestWithParam<mode_row> {};

TEST_P(DispatchByMode, ChoosesTheBehaviourOfThePlayMode) {
  const mode_row& row = GetParam();
  for (int goalie = 0; goalie <= 1; ++goalie) {
    restart_world();
    agent_record.goalie = goalie;
    field.playmode = row.playmode;
    field.half = row.half;
    stop_flag = 0;
    decide_by_playmode();
    EXPECT_EQ(behaviour_name(), goalie ? row.goalie : row.field_player) << "goalie " << goalie;
    EXPECT_EQ(stop_flag, row.playmode == PM_TIME_OVER ? 1 : 0);
  }
  stop_flag = 0;
}

// Left is our side. Our own restarts make the lone agent the taker (no
// teammate is nearer), the opponents' ones make it cover its zone.
const mode_row mode_rows[] = {
    {"before_kick_off_first_half", PM_BEFORE_KICK_OFF, 1, "init_position", "init_position"},
    {"before_kick_off_second_half", PM_BEFORE_KICK_OFF, 2, "see ball", "see ball"},
    {"before_kick_off_extra_time", PM_BEFORE_KICK_OFF, 3, "init_position", "init_position"},
    {"before_kick_off_bad_half", PM_BEFORE_KICK_OFF, 4, "play stopping", "play stopping"},
    {"play_on", PM_PLAY_ON, 1, "slowly go to ball", "goalie base position"},
    {"time_over", PM_TIME_OVER, 1, "play stopping", "play stopping"},
    {"kick_off_l", PM_KICK_OFF_L, 1, "kickin", "goalie base position"},
    {"kick_off_r", PM_KICK_OFF_R, 1, "cover zone", "goalie base position"},
    {"kick_in_l", PM_KICK_IN_L, 1, "kickin", "goalie base position"},
    {"kick_in_r", PM_KICK_IN_R, 1, "cover zone", "goalie base position"},
    {"free_kick_fault_l", PM_FREE_KICK_FAULT_L, 1, "cover zone", "goalie base position"},
    {"free_kick_fault_r", PM_FREE_KICK_FAULT_R, 1, "kickin", "goalie base position"},
    {"back_pass_l", PM_BACK_PASS_L, 1, "cover zone", "goalie base position"},
    {"back_pass_r", PM_BACK_PASS_R, 1, "kickin", "goalie base position"},
    {"free_kick_l", PM_FREE_KICK_L, 1, "kickin", "goalie base position"},
    {"free_kick_r", PM_FREE_KICK_R, 1, "cover zone", "goalie base position"},
    {"corner_kick_l", PM_CORNER_KICK_L, 1, "kickin_helper", "goalie base position"},
    {"corner_kick_r", PM_CORNER_KICK_R, 1, "cover zone", "goalie base position"},
    {"goal_kick_l", PM_GOAL_KICK_L, 1, "kickin", "goalie base position"},
    {"goal_kick_r", PM_GOAL_KICK_R, 1, "cover zone", "goalie base position"},
    {"goal_l", PM_GOAL_L, 1, "see ball", "see ball"},
    {"goal_r", PM_GOAL_R, 1, "init_position", "init_position"},
    {"offside_l", PM_OFFSIDE_L, 1, "cover zone", "goalie base position"},
    {"offside_r", PM_OFFSIDE_R, 1, "kickin", "goalie base position"},
    {"unknown_code", 22, 1, "play stopping", "play stopping"},
};

INSTANTIATE_TEST_SUITE_P(Modes, DispatchByMode, ::testing::ValuesIn(mode_rows),
                         [](const auto& info) { return std::string(info.param.name); });

// A teammate whose distance to the ball is d, 1 m aside of the ball's line.
player_record& teammate_at_ball_distance(double d, int unum) {
  return place_teammate({-5 - std::sqrt(d * d - 1), 1}, unum);
}

TEST(Dispatch, TakerIsTheNearestWithinTheMargin) {
  struct row {
    int playmode;
    double tm1_distance;
    const char* expected;
  } rows[] = {
      {PM_FREE_KICK_L, 8.5, "kickin"},          // 10 <= 8.5 + 1.5
      {PM_FREE_KICK_L, 8.4, "kickin_helper"},   // no TM2: the helper
      {PM_CORNER_KICK_L, 8.1, "kickin"},        // the corner's margin is 2
      {PM_CORNER_KICK_L, 7.9, "kickin_helper"},
  };
  for (const row& r : rows) {
    restart_world();
    field.playmode = r.playmode;
    TM1 = &teammate_at_ball_distance(r.tm1_distance, 8);
    decide_by_playmode();
    EXPECT_EQ(behaviour_name(), r.expected) << r.playmode << " " << r.tm1_distance;
  }
}

TEST(Dispatch, TiredOrGoalieTm1IsNoTakerAtAFreeKickButAtACorner) {
  for (int corner = 0; corner <= 1; ++corner) {
    restart_world();
    field.playmode = corner ? PM_CORNER_KICK_L : PM_FREE_KICK_L;
    player_record& keeper = teammate_at_ball_distance(3, 1);
    keeper.goalie = 1;
    TM1 = &keeper;
    decide_by_playmode();
    EXPECT_EQ(behaviour_name(), corner ? "kickin_helper" : "kickin");
  }
  restart_world();
  field.playmode = PM_FREE_KICK_L;
  player_record& tired = teammate_at_ball_distance(3, 8);
  tired.stamina = 0.3 * 4000;  // not above the recovery threshold
  TM1 = &tired;
  decide_by_playmode();
  EXPECT_EQ(behaviour_name(), "kickin");
  restart_world();
  field.playmode = PM_CORNER_KICK_L;
  TM1 = &teammate_at_ball_distance(3, 8);
  TM1->stamina = 0.3 * 4000;
  decide_by_playmode();
  EXPECT_EQ(behaviour_name(), "kickin_helper");  // TM1 takes: no stamina test at a corner
}

TEST(Dispatch, GoalKickWithFasterTm2BecomesPlayOnAndAnOffensivePosition) {
  restart_world();
  field.playmode = PM_GOAL_KICK_L;
  TM1 = &teammate_at_ball_distance(3, 8);
  TM2 = &teammate_at_ball_distance(5, 9);
  my_itime = 10;
  tm2_itime = 5;
  decide_by_playmode();
  EXPECT_EQ(behaviour_name(), "offensive pos");
  EXPECT_EQ(field.playmode, PM_PLAY_ON);

  // A corner kick keeps its play mode on the same way.
  restart_world();
  field.playmode = PM_CORNER_KICK_L;
  TM1 = &teammate_at_ball_distance(3, 8);
  TM2 = &teammate_at_ball_distance(5, 9);
  my_itime = 10;
  tm2_itime = 5;
  decide_by_playmode();
  EXPECT_EQ(behaviour_name(), "offensive pos");
  EXPECT_EQ(field.playmode, PM_CORNER_KICK_L);
}

TEST(Dispatch, Tm2NearerWithoutUsableTm1) {
  restart_world();
  field.playmode = PM_GOAL_KICK_L;
  TM2 = &teammate_at_ball_distance(8.4, 9);
  decide_by_playmode();
  EXPECT_EQ(behaviour_name(), "offensive pos");
  EXPECT_EQ(field.playmode, PM_PLAY_ON);
  restart_world();
  field.playmode = PM_FREE_KICK_L;
  TM2 = &teammate_at_ball_distance(8.6, 9);
  decide_by_playmode();
  EXPECT_EQ(behaviour_name(), "kickin_helper");
}

TEST(Dispatch, RestartBallIsRememberedOnce) {
  restart_world();
  field.playmode = PM_FREE_KICK_R;
  decide_by_playmode();
  EXPECT_EQ(setplay_ball_known, 1);
  EXPECT_DOUBLE_EQ(setplay_ball_pos.x, -5);
  place_ball({10, 10});
  decide_by_playmode();
  EXPECT_DOUBLE_EQ(setplay_ball_pos.x, -5);

  // Not while the ball is remembered but not seen at this see.
  restart_world();
  place_ball({-5, 0}, {0, 0}, TEST_TIME - 2);
  field.playmode = PM_FREE_KICK_R;
  decide_by_playmode();
  EXPECT_EQ(setplay_ball_known, 0);

  // The opponents' kick-off: the centre spot.
  restart_world();
  field.playmode = PM_BEFORE_KICK_OFF;
  field.half = 2;
  decide_by_playmode();
  EXPECT_EQ(setplay_ball_known, 1);
  EXPECT_DOUBLE_EQ(setplay_ball_pos.x, 0);
  EXPECT_DOUBLE_EQ(setplay_ball_pos.y, 0);
}

TEST(Dispatch, KickOffPointWithinThreeMetresEndsThePendingWalk) {
  restart_world();
  agent_record.pos = {-12.5, 0};  // 2.5 m from our kick-off point
  field.playmode = PM_BEFORE_KICK_OFF;
  decide_by_playmode();
  EXPECT_EQ(behaviour_name(), "see ball");
  EXPECT_EQ(kickoff_pending, 0);
  EXPECT_DOUBLE_EQ(kickoff_target.x, -10);
  field.ball.time = UNKNOWN_TIME;
  decide_by_playmode();
  EXPECT_EQ(behaviour_name(), "observing");

  restart_world();
  field.playmode = PM_BEFORE_KICK_OFF;
  decide_by_playmode();
  EXPECT_EQ(behaviour_name(), "init_position");
  EXPECT_EQ(kickoff_pending, 1);

  // No see yet: walk there whatever the distance.
  restart_world();
  agent_record.pos = {-10, 0};
  field.view_time = -1;
  field.playmode = PM_BEFORE_KICK_OFF;
  decide_by_playmode();
  EXPECT_EQ(behaviour_name(), "init_position");
}

TEST(Dispatch, UnknownDirectionBeforeAKickOffLooksAround) {
  restart_world();
  agent_record.body_dir = DIR_ERR;
  kickoff_pending = 0;
  field.playmode = PM_BEFORE_KICK_OFF;
  decide_by_playmode();
  EXPECT_EQ(behaviour_name(), "observing");
  EXPECT_EQ(kickoff_pending, 0);
}

TEST(Dispatch, LostBallTiredPlayerAndCaughtBall) {
  restart_world();
  field.ball.time = UNKNOWN_TIME;
  field.playmode = PM_FREE_KICK_L;
  decide_by_playmode();
  EXPECT_EQ(behaviour_name(), "search ball");

  restart_world();
  agent_record.stamina = 1000;  // near the recovery threshold
  field.playmode = PM_FREE_KICK_L;
  decide_by_playmode();
  EXPECT_EQ(behaviour_name(), "see ball");

  restart_world();
  goalie_caught = 1;
  field.playmode = PM_FREE_KICK_L;
  decide_by_playmode();
  EXPECT_EQ(behaviour_name(), "offensive pos");
  goalie_caught = 0;
}

// ---- referee texts of the current server ----

// Parses the referee's datagram into the current slot and hears it.
void hear_referee(const char* text) {
  char datagram[128];
  std::snprintf(datagram, sizeof datagram, "(hear 398 referee %s)", text);
  ASSERT_EQ(parse_message(datagram, current_message(), "mine"), 1) << datagram;
  Hear();
}

int plays_on() { return 0; }

struct referee_row {
  const char* name;
  const char* text;
  int playmode;              // after the text; play_on before it
  const char* field_player;  // the choice that follows; nullptr: none asked
  const char* goalie;
};

void PrintTo(const referee_row& r, std::ostream* os) { *os << r.text; }

class RefereeTextDecision : public ::testing::TestWithParam<referee_row> {};

// Play goes on, the agent 10 m behind the ball, until the referee's text;
// the next see shows the ball where it lies again.
TEST_P(RefereeTextDecision, TakesUpTheRestart) {
  const referee_row& row = GetParam();
  for (int goalie = 0; goalie <= 1; ++goalie) {
    SCOPED_TRACE(goalie ? "goalie" : "field player");
    restart_world();
    reset_message_ring();
    agent_record.goalie = goalie;
    agent_record.behave = plays_on;
    agent_record.now_decide = 0;
    clock_stopped = 0;
    hear_referee(row.text);
    EXPECT_EQ(field.playmode, row.playmode);
    if (row.field_player == nullptr) {
      // Nothing changes: no new choice, the ball still known, the clock on.
      EXPECT_EQ(agent_record.now_decide, 0);
      EXPECT_EQ(agent_record.behave, &plays_on);
      EXPECT_EQ(field.ball.time, TEST_TIME);
      EXPECT_EQ(clock_stopped, 0);
      continue;
    }
    EXPECT_EQ(agent_record.now_decide, 1);
    place_ball({-5, 0});
    decide_by_playmode();
    EXPECT_EQ(behaviour_name(), goalie ? row.goalie : row.field_player);
  }
}

// Left is our side, and the lone agent is the nearest to the ball.
const referee_row referee_rows[] = {
    {"foul_charge_of_theirs", "foul_charge_r", PM_FREE_KICK_FAULT_R, "kickin",
     "goalie base position"},
    {"foul_charge_of_ours", "foul_charge_l", PM_FREE_KICK_FAULT_L, "cover zone",
     "goalie base position"},
    {"foul_push_of_theirs", "foul_push_r", PM_FREE_KICK_FAULT_R, "kickin", "goalie base position"},
    {"foul_push_of_ours", "foul_push_l", PM_FREE_KICK_FAULT_L, "cover zone",
     "goalie base position"},
    {"foul_multiple_attack_of_theirs", "foul_multiple_attack_r", PM_FREE_KICK_FAULT_R, "kickin",
     "goalie base position"},
    {"foul_ballout_of_ours", "foul_ballout_l", PM_FREE_KICK_FAULT_L, "cover zone",
     "goalie base position"},
    {"catch_fault_of_theirs", "catch_fault_r", PM_FREE_KICK_FAULT_R, "kickin",
     "goalie base position"},
    {"catch_fault_of_ours", "catch_fault_l", PM_FREE_KICK_FAULT_L, "cover zone",
     "goalie base position"},
    {"illegal_defense_of_theirs", "illegal_defense_r", PM_FREE_KICK_FAULT_R, "kickin",
     "goalie base position"},
    {"illegal_defense_of_ours", "illegal_defense_l", PM_FREE_KICK_FAULT_L, "cover zone",
     "goalie base position"},
    {"indirect_free_kick_of_ours", "indirect_free_kick_l", PM_FREE_KICK_L, "kickin",
     "goalie base position"},
    {"indirect_free_kick_of_theirs", "indirect_free_kick_r", PM_FREE_KICK_R, "cover zone",
     "goalie base position"},
    {"free_kick_fault_of_ours", "free_kick_fault_l", PM_FREE_KICK_FAULT_L, "cover zone",
     "goalie base position"},
    {"back_pass_of_theirs", "back_pass_r", PM_BACK_PASS_R, "kickin", "goalie base position"},
    {"offside_of_ours", "offside_l", PM_OFFSIDE_L, "cover zone", "goalie base position"},
    // Our kick-off follows their goal: to the kick-off point, 5 m away.
    {"goal_of_theirs", "goal_r_2", PM_GOAL_R, "init_position", "init_position"},
    {"yellow_card", "yellow_card_r_11", PM_PLAY_ON, nullptr, nullptr},
    {"red_card", "red_card_l_3", PM_PLAY_ON, nullptr, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Texts, RefereeTextDecision, ::testing::ValuesIn(referee_rows),
                         [](const auto& info) { return std::string(info.param.name); });

// Our goalie caught the ball outside his area: the catch is over, and he
// takes his base position for the other side's free kick.
TEST(RefereeRestart, CatchFaultEndsTheCatch) {
  restart_world();
  reset_message_ring();
  agent_record.goalie = 1;
  hear_referee("goalie_catch_ball_l");
  ASSERT_EQ(agent_record.behave, &After_catch);
  hear_referee("catch_fault_l");
  EXPECT_EQ(goalie_caught, 0);
  EXPECT_EQ(agent_record.now_decide, 1);
  place_ball({-5, 0});
  decide_by_playmode();
  EXPECT_EQ(behaviour_name(), "goalie base position");
}

// The next cycle of a restart: the view asked for taken, the slots empty,
// the clock on when it runs, a see that shows the ball and the teammates
// where they are.
void next_restart_cycle(point ball) {
  agent_record_t& me = agent_record;
  if (me.sensor_command.Command_ID == CMD_CHANGE_VIEW)
    me.view_width = me.sensor_command.slot_view_width;
  me.motor_command = command_slot{};
  me.sensor_command = command_slot{};
  if (!clock_stopped) ++me.current_time;
  field.time = field.view_time = me.current_time;
  place_ball(ball, {0, 0}, me.current_time);
  for (int i = 0; i < field.view_ours; ++i) {
    player_record& t = field.teammates[i];
    t.time = me.current_time;
    t.polar = glob2polar(t.pos);
  }
}

// They charged one of ours, with a card after it as the server sends it:
// the nearest of us goes to the ball, a player with a teammate nearer the
// ball leaves it to him, and once the free kick is given the taker takes
// it.
TEST(RefereeRestart, FoulOfTheirsIsTakenUpAndTheFreeKickTaken) {
  const struct {
    const char* label;
    point me;
    point teammate;
    const char* behaviour;
  } players[] = {
      {"a teammate nearer the ball", {-20, 5}, {-8, 0}, "kickin_helper"},
      {"nearest goes to the ball", {-8, 0}, {-20, 5}, "kickin"},
  };
  for (const auto& p : players) {
    SCOPED_TRACE(p.label);
    play_world(p.me, 0);
    reset_message_ring();
    see_goalposts();
    place_ball({-5, 0});
    place_teammate(p.teammate, 8);
    field.who_with_ball = Who_control_ball();
    agent_record.behave = plays_on;
    agent_record.now_decide = 0;

    hear_referee("foul_charge_r");
    hear_referee("yellow_card_r_11");
    EXPECT_EQ(clock_stopped, 1);
    next_restart_cycle({-5, 0});
    Tick();
    EXPECT_EQ(field.playmode, PM_FREE_KICK_FAULT_R);
    EXPECT_EQ(behaviour_name(), p.behaviour);
    // The taker walks straight on to his place behind the ball.
    if (agent_record.behave == &kickin) expect_motor(dash(100));
  }

  // The taker has reached the ball when the free kick is given: he looks
  // around once (the wide view, its start, two half turns at later sees,
  // the turn back) and passes in the sixth cycle, declaring play on.
  agent_record.pos = {-5.8, 0};
  next_restart_cycle({-5, 0});
  hear_referee("free_kick_l");
  EXPECT_EQ(clock_stopped, 0);
  int kicked_in = 0;
  for (int cycle = 1; cycle <= 8 && !kicked_in; ++cycle) {
    next_restart_cycle({-5, 0});
    Tick();
    if (agent_record.motor_command.Command_ID == CMD_KICK) kicked_in = cycle;
    else EXPECT_EQ(behaviour_name(), "kickin") << "cycle " << cycle;
  }
  EXPECT_EQ(kicked_in, 6);
  EXPECT_EQ(field.playmode, PM_PLAY_ON);
  EXPECT_EQ(agent_record.behave, &pass);
}

}  // namespace
