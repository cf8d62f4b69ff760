#include "play/set_plays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "link/playmode.h"
#include "play/decide.h"
#include "play/dispatch.h"
#include "play/formation.h"
#include "play/motor_expect.h"
#include "play/pass.h"
#include "play/play_world.h"
#include "play/positioning.h"
#include "play/race.h"
#include "play/search.h"
#include "play/watchdog.h"
#include "runtime/agent_record.h"
#include "runtime/log_capture.h"
#include "world/field.h"
#include "world/tracked.h"

namespace {

constexpr double pi = std::numbers::pi;
constexpr double deg = pi / 180;

// What the motor slot holds: none, a turn (degrees), a dash (power) or a
// move (x, y).

// The view width asked for in this cycle, -1 for none.
int view_asked() {
  const command_slot& s = agent_record.sensor_command;
  return s.Command_ID == CMD_CHANGE_VIEW ? s.slot_view_width : -1;
}

// The next cycle: the view change asked applied, the slots emptied, the
// clock one on; a see of the new cycle when see is set.
void next_cycle(bool see) {
  agent_record_t& me = agent_record;
  if (me.sensor_command.Command_ID == CMD_CHANGE_VIEW)
    me.view_width = me.sensor_command.slot_view_width;
  me.motor_command = command_slot{};
  me.sensor_command = command_slot{};
  ++me.current_time;
  if (see) field.view_time = field.time = me.current_time;
}

// The agent stands at pos now, facing body_dir; the ball and the players
// are seen from there.
void stand(point pos, double body_dir = 0) {
  agent_record.pos = pos;
  agent_record.body_dir = body_dir;
  ball_t& b = field.ball;
  b.polar = glob2polar(b.pos);
  b.vel_polar = global_vector_to_polar(b.global_vel, b.polar.dir);
  for (int i = 0; i < field.view_ours; ++i)
    field.teammates[i].polar = glob2polar(field.teammates[i].pos);
}

TEST(Observing, TurnsBeforeTheFirstSeeAndAtEachSee) {
  const struct {
    const char* label;
    int view_time;
    int width;
    motor command;
  } cases[] = {
      {"no see yet", 0, 1, turn(30)},
      {"see of this cycle, narrow", TEST_TIME, 0, turn(20.25)},
      {"see of this cycle, normal", TEST_TIME, 1, turn(40.5)},
      {"see of this cycle, wide", TEST_TIME, 2, turn(81)},
      {"no see in this cycle", TEST_TIME - 1, 1, none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    play_world();
    field.view_time = c.view_time;
    agent_record.view_width = c.width;
    agent_record.now_decide = 0;
    EXPECT_EQ(observing(), 0);
    expect_motor(c.command);
    EXPECT_EQ(agent_record.now_decide, 1);
  }
}

TEST(SeeBall, TurnsToWhereTheBallWillBe) {
  const struct {
    const char* label;
    int (*run)();
    bool velocity_known;
    double degrees;
  } cases[] = {
      // From (10, 0) with (0, 1): next at (10, 1).
      {"moving ball", see_ball, true, std::atan2(1.0, 10.0) / deg},
      {"velocity unknown: where it lies", see_ball, false, std::atan2(-5.0, 10.0) / deg},
      {"play stopping does the same", play_stopping, true, std::atan2(1.0, 10.0) / deg},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    play_world();
    if (c.velocity_known) place_ball({10, 0}, {0, 1});
    else place_ball_unknown_velocity({10, -5});
    agent_record.now_decide = 0;
    EXPECT_EQ(c.run(), 0);
    expect_motor(turn(c.degrees));
    EXPECT_EQ(agent_record.now_decide, 1);
  }
}

TEST(LookAsideBall, TracksAPointBesideTheBall) {
  const struct {
    const char* label;
    double ball_degrees;
    int side;
    double want_degrees;
  } cases[] = {
      {"left of a ball ahead", 0, 1, 90},
      {"right of a ball ahead", 0, -1, -90},
      {"side 0 counts as left", 30, 0, 120},
      {"past the back: normalised", 120, 1, -150},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    play_world();
    place_ball({10 * std::cos(c.ball_degrees * deg), 10 * std::sin(c.ball_degrees * deg)});
    look_aside_ball(c.side);
    EXPECT_EQ(tracked_object.valid, 1);
    EXPECT_EQ(tracked_object.is_ball, 0);
    EXPECT_DOUBLE_EQ(tracked_object.pos.dist, 10);
    EXPECT_NEAR(tracked_object.pos.dir / deg, c.want_degrees, 1e-9);
    EXPECT_DOUBLE_EQ(tracked_object.vel.dist, 0);
  }
}

// One look to the left of the ball, one to the right after a later see,
// then done when another later see has come.
TEST(Observing2, LooksToBothSidesOfTheBall) {
  play_world();
  place_ball({10, 5});
  const double ball_degrees = std::atan2(5.0, 10.0) / deg;
  const struct {
    bool see;
    int result;
    double look;  // degrees of the tracked point
    int now_decide;
  } runs[] = {
      {false, 0, ball_degrees + 90, 0}, {true, 0, ball_degrees + 90, 0},
      {true, 0, ball_degrees - 90, 0},  {true, 0, ball_degrees - 90, 0},
      {true, 1, 0, 1},
  };
  int cycle = 0;
  for (const auto& r : runs) {
    SCOPED_TRACE(cycle);
    if (cycle++ > 0) next_cycle(r.see);
    reset_tracked_object();
    EXPECT_EQ(observing_2(), r.result);
    EXPECT_EQ(agent_record.now_decide, r.now_decide);
    if (r.result == 0) {
      EXPECT_NEAR(tracked_object.pos.dir / deg, r.look, 1e-9);
      expect_motor(turn(ball_degrees));
      EXPECT_EQ(view_asked(), cycle == 1 ? 2 : -1);  // wide once, then kept
      EXPECT_EQ(observing_saved.Time, agent_record.current_time);
    }
  }
  EXPECT_EQ(observing_saved.Time, 0);
  EXPECT_EQ(observing_saved.VTime, 0);
  EXPECT_EQ(observing_saved.Second, 0);
}

TEST(Observing2, BallNearlyAheadNeedsNoTurn) {
  play_world();
  place_ball({10, 1.5});  // 8.5 degrees off
  observing_2();
  expect_motor(none);
}

class Kickin : public ::testing::Test {
 protected:
  // Our free kick: the ball at (0, 0.2), the agent 5 m behind it facing it.
  void SetUp() override {
    play_world({-5, 0.2}, 0);
    field.playmode = PM_FREE_KICK_L;
    place_ball({0, 0.2});
    agent_record.now_decide = 1;
  }
};

// From the choice to the pass: the walk to the take point, the creep to the
// ball, the wide view, two half turns at successive sees, the turn back,
// and then the pass with play on declared.
TEST_F(Kickin, RunByRunToThePass) {
  const struct {
    const char* label;
    point me;  // where the agent stands in this cycle
    bool see;
    motor command;
    int view;
    int phase;
    int comed;
    int observed;
  } runs[] = {
      {"walks to the take point", {-5, 0.2}, false, dash(100), -1, 0, 0, 0},
      {"at the take point: creeps to the ball", {-1.5, 0.2}, true, dash(38.25), -1, 0, 1, 0},
      {"ball at the foot: wide view", {-0.5, 0}, true, none, 2, 0, 1, 0},
      {"wide: the look begins", {-0.5, 0}, false, none, -1, 1, 1, 0},
      {"a later see: half turn", {-0.5, 0}, true, turn(180), -1, 2, 1, 0},
      {"no later see: waits", {-0.5, 0}, false, none, -1, 2, 1, 0},
      {"a later see: second half turn", {-0.5, 0}, true, turn(180), -1, 3, 1, 0},
      // The ball lies 21.8 degrees to the left: its direction is the moment.
      {"back to the ball", {-0.5, 0}, true, turn(std::atan2(0.2, 0.5) / deg), -1, 3, 1, 1},
  };
  int cycle = 0;
  for (const auto& r : runs) {
    SCOPED_TRACE(r.label);
    if (cycle++ > 0) next_cycle(r.see);
    stand(r.me);
    EXPECT_EQ(kickin(), 0);
    expect_motor(r.command);
    EXPECT_EQ(view_asked(), r.view);
    EXPECT_EQ(kickin_state.phase, r.phase);
    EXPECT_EQ(kickin_state.Comed, r.comed);
    EXPECT_EQ(kickin_state.Observed, r.observed);
    EXPECT_EQ(agent_record.now_decide, 0);
    EXPECT_EQ(field.playmode, PM_FREE_KICK_L);
  }
  next_cycle(true);
  watchdog_decide = 5;
  EXPECT_EQ(kickin(), 0);
  EXPECT_EQ(agent_record.behave, &pass);
  EXPECT_EQ(field.playmode, PM_PLAY_ON);
  EXPECT_EQ(watchdog_decide, 0);
  EXPECT_EQ(kickin_state.Comed, 0);
  EXPECT_EQ(kickin_state.Observed, 0);
  EXPECT_EQ(kickin_state.phase, 0);
  EXPECT_EQ(kickin_state.lasttime, 0);
}

TEST_F(Kickin, ChosenAnewTheLookAroundStartsAgain) {
  kickin_state = {1, 0, 2, TEST_TIME, 0, 0};
  stand({-0.5, 0});
  agent_record.view_width = 1;
  kickin();
  EXPECT_EQ(kickin_state.phase, 0);
  EXPECT_EQ(kickin_state.Comed, 0);
  EXPECT_EQ(view_asked(), 2);
}

// Chosen anew right after a run of its own under the same play mode (a
// held cycle of the same time counts too), the taker goes on with its
// look-around; after a cycle without it, or under another play mode, it
// starts afresh.
TEST_F(Kickin, ChosenAnewRightAfterItsOwnRunGoesOn) {
  // The view is wide already: a fresh start is at once in phase 1.
  const struct {
    const char* label;
    int cycles_later;
    int playmode;
    int phase;
  } cases[] = {
      {"the next cycle, same play mode", 1, PM_FREE_KICK_L, 2},
      {"a held cycle of the same time", 0, PM_FREE_KICK_L, 2},
      {"a cycle without it in between", 2, PM_FREE_KICK_L, 1},
      {"the next cycle, another restart", 1, PM_KICK_IN_L, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    stand({-0.5, 0});
    agent_record.view_width = 2;
    kickin();  // the choice: the look begins
    ASSERT_EQ(kickin_state.phase, 1);
    next_cycle(true);
    kickin();  // a later see: half turn
    ASSERT_EQ(kickin_state.phase, 2);
    for (int i = 0; i < c.cycles_later; ++i) next_cycle(false);
    field.playmode = c.playmode;
    agent_record.now_decide = 1;
    kickin();
    EXPECT_EQ(kickin_state.phase, c.phase);
    EXPECT_EQ(agent_record.now_decide, 0);
  }
}

// The ball at the taker's foot behind him, a teammate felt close behind
// who asks for a new choice at every see (every third cycle): through the
// whole decision cycle the taker, chosen anew each time, turns half about
// twice, back to the ball, and plays it.
TEST_F(Kickin, ChosenAnewAtEverySeeStillLooksAroundAndKicks) {
  const double ball_dir = -165 * deg;
  place_ball(polar2glob(polar{0.4, ball_dir}));
  stand({-5, 0.2}, 0);
  agent_record.view_width = 2;
  field.view_width_at_see = 2;
  agent_record.behave = nullptr;
  agent_record.now_decide = 1;
  int half_turns = 0;
  int run_of_kick = 0;
  bool turned_to_ball = false;
  for (int run = 1; run <= 12 && run_of_kick == 0; ++run) {
    SCOPED_TRACE(run);
    if (run > 1) {
      ++agent_record.current_time;
      field.time = agent_record.current_time;
      if ((run - 1) % 3 == 0) {
        field.view_time = agent_record.current_time;
        agent_record.now_decide = 1;
      }
      ++world_revision;
    }
    Tick();
    const command_slot& m = agent_record.motor_command;
    if (m.Command_ID == CMD_KICK) {
      run_of_kick = run;
    } else if (m.Command_ID == CMD_TURN) {
      if (std::fabs(m.turn_moment) > pi - 1e-9) ++half_turns;
      else turned_to_ball = std::fabs(m.turn_moment - field.ball.polar.dir) < 1e-9;
      // Standing still, the body turns by the whole moment.
      stand(agent_record.pos, norm_angle(agent_record.body_dir + m.turn_moment));
    }
  }
  EXPECT_EQ(half_turns, 2);
  EXPECT_TRUE(turned_to_ball);
  EXPECT_NE(run_of_kick, 0);
  EXPECT_EQ(field.playmode, PM_PLAY_ON);
}

// A teammate clearly nearer the ball asks for a new choice (and at a goal
// kick declares play on) while the taker still acts in this cycle.
TEST_F(Kickin, TeammateNearerTheBallHandsOn) {
  const struct {
    const char* label;
    int playmode;
    double tm1_x;        // 0: no TM1; the ball is 5 m from the agent
    int tm1_goalie;
    double tm1_stamina;
    double tm2_x;        // 0: no TM2
    bool comed;          // the take point was reached before
    int want_playmode;
    int want_decide;
  } cases[] = {
      {"fit TM1 1.6 m nearer at a goal kick", PM_GOAL_KICK_L, -3.4, 0, 3000, 0, false,
       PM_PLAY_ON, 1},
      {"the same once at the take point", PM_GOAL_KICK_L, -3.4, 0, 3000, 0, true, PM_PLAY_ON, 1},
      {"TM1 of unknown stamina at a free kick", PM_FREE_KICK_L, -3.4, 0, -1, 0, false,
       PM_FREE_KICK_L, 1},
      {"TM1 only 1.5 m nearer", PM_GOAL_KICK_L, -3.5, 0, 3000, 0, true, PM_GOAL_KICK_L, 0},
      {"TM1 is the goalie", PM_GOAL_KICK_L, -3.4, 1, 3000, 0, true, PM_GOAL_KICK_L, 0},
      {"TM1 is tired", PM_GOAL_KICK_L, -3.4, 0, 1000, 0, true, PM_GOAL_KICK_L, 0},
      {"TM2 1.6 m nearer, no fitness asked", PM_GOAL_KICK_R, 0, 0, 0, -3.4, true, PM_PLAY_ON, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    field.playmode = c.playmode;
    if (c.tm1_x != 0) {
      player_record& t = place_teammate({c.tm1_x, 0.2}, 8);
      t.goalie = c.tm1_goalie;
      t.stamina = c.tm1_stamina;
      TM1 = &t;
    }
    if (c.tm2_x != 0) TM2 = &place_teammate({c.tm2_x, 0.2}, 9);
    if (c.comed) {
      kickin_state.Comed = 1;
      agent_record.now_decide = 0;
    }
    EXPECT_EQ(kickin(), 0);
    EXPECT_EQ(field.playmode, c.want_playmode);
    EXPECT_EQ(agent_record.now_decide, c.want_decide);
    // Still acts: the walk, or the creep once at the take point.
    expect_motor(dash(c.comed ? 38.25 : 100));
  }
}

// The take point behind the ball: off the line at a corner and a kick-in,
// kickable behind it elsewhere. Seen from two points 5 m away, facing +x,
// the turns toward it pin it down.
TEST_F(Kickin, TakePoints) {
  const struct {
    const char* label;
    point ball;
    point take;
  } cases[] = {
      {"corner, upper side", {51.5, 33}, {50.9, 32.4}},
      {"corner, lower side", {51.5, -33}, {50.9, -32.4}},
      {"kick-in, lower side", {10, -34}, {9.1, -33.7}},
      {"kick-in, upper side", {-20, 34}, {-20.9, 33.7}},
      {"free kick", {20, 5}, {18.9, 5}},
  };
  const point from[] = {{-3, -4}, {3, -4}};
  for (const auto& c : cases) {
    for (const point& f : from) {
      const point me{c.take.x + f.x, c.take.y + f.y};
      SCOPED_TRACE(std::string(c.label) + " from " + std::to_string(f.x) + ", " +
                   std::to_string(f.y));
      play_world(me, 0);
      field.playmode = PM_FREE_KICK_L;
      place_ball(c.ball);
      agent_record.now_decide = 1;
      kickin();
      expect_motor(turn(std::atan2(-f.y, -f.x) / deg));
    }
  }
}

TEST_F(Kickin, BallLostSearches) {
  field.ball.time = UNKNOWN_TIME;
  EXPECT_EQ(kickin(), 0);
  EXPECT_EQ(Saved.Stage, 1);
  EXPECT_EQ(view_asked(), 0);
}

// Without its own direction the taker creeps to the ball, and the take
// point counts as reached.
TEST_F(Kickin, UnknownDirectionCreepsToTheBall) {
  agent_record.body_dir = DIR_ERR;
  field.ball.polar = {5, 0.5};
  EXPECT_EQ(kickin(), 0);
  expect_motor(turn(0.5 / deg));
  EXPECT_EQ(kickin_state.Comed, 1);
  EXPECT_EQ(agent_record.now_decide, 0);
}

TEST(KickinHelper, StandsBesideTheBall) {
  const struct {
    const char* label;
    point ball;
    int side;  // +1: the helper's point lies to the left of the run
  } cases[] = {
      {"own penalty area, upper half: away from the centre line", {-45, 5}, 1},
      {"own penalty area, lower half: away from the centre line", {-45, -5}, -1},
      {"midfield, upper half: toward the centre line", {0, 5}, -1},
      {"midfield, lower half: toward the centre line", {0, -5}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    play_world({c.ball.x - 1, c.ball.y}, 0);
    field.playmode = PM_FREE_KICK_L;
    place_ball(c.ball);
    EXPECT_EQ(kickin_helper(), 0);
    const command_slot& slot = agent_record.motor_command;
    ASSERT_EQ(slot.Command_ID, CMD_TURN);
    EXPECT_GT(slot.turn_moment * c.side, 10 * deg);
    // The look-around of the walk.
    EXPECT_EQ(view_asked(), 2);
  }
}

// The helper walks at half the top speed when rested, at the sustainable
// speed when below the effort threshold, at half that when low.
TEST(KickinHelper, PaceByStamina) {
  const struct {
    const char* label;
    double stamina;
    int playmode;
    motor command;
  } cases[] = {
      {"rested", 4000, PM_FREE_KICK_L, dash(50)},
      {"below the effort threshold", 2000, PM_FREE_KICK_L, dash(47.857)},
      {"low, in play on", 1300, PM_PLAY_ON, dash(14.804)},
      {"low, at a restart: stands", 1300, PM_FREE_KICK_L, none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    play_world({-1, 5}, 0);
    field.playmode = c.playmode;
    place_ball({0, 5});
    agent_record.stamina = c.stamina;
    // Facing the helper's point, so that the first step is a dash.
    const point t = Calc_offense_pos(point{7, -0.5});
    stand({-1, 5}, std::atan2(t.y - 5, t.x + 1));
    kickin_helper();
    expect_motor(c.command);
  }
}

TEST(KickinHelper, WithoutBallOrDirectionTakesTheOffensivePosition) {
  for (int lost = 0; lost <= 1; ++lost) {
    SCOPED_TRACE(lost ? "ball lost" : "direction unknown");
    play_world();
    place_ball({5, 5});
    if (lost) field.ball.time = UNKNOWN_TIME;
    else agent_record.body_dir = DIR_ERR;
    agent_record.now_decide = 0;
    EXPECT_EQ(kickin_helper(), 0);
    EXPECT_EQ(agent_record.now_decide, 1);
    EXPECT_EQ(pos_print.valid, 1);
  }
}

TEST(InitPosition, MovesUntilASeePlacesItNearThePoint) {
  const struct {
    const char* label;
    double off;  // metres from the kick-off point
    int from_see;
    int reached;
    motor command;
    int now_decide;
  } cases[] = {
      {"seen 1.5 m off: reached", 1.5, 1, 1, none, 1},
      {"seen 2.5 m off: moves", 2.5, 1, 0, move(-10, 5), 0},
      {"not from a see: moves", 1.5, 0, 0, move(-10, 5), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    play_world({-10 + c.off, 5}, 0);
    field.playmode = PM_BEFORE_KICK_OFF;
    field.from_see = c.from_see;
    kickoff_target = {-10, 5};
    init_pos_reached = 1 - c.reached;
    agent_record.now_decide = 0;
    EXPECT_EQ(init_position(), 0);
    EXPECT_EQ(init_pos_reached, c.reached);
    expect_motor(c.command);
    EXPECT_EQ(agent_record.now_decide, c.now_decide);
    EXPECT_EQ(view_asked(), 2);
  }
}

TEST_F(Kickin, TraceOfTheState) {
  kickin_state = {1, 0, 2, 7, 0, 0};
  agent_record.now_decide = 0;
  log_capture log;
  kickin();
  const std::string text = log.text();
  if (tracing) {
    EXPECT_EQ(text.rfind(" kickin called with Comed=1, Observed=0, phase 2, lasttime 7\n", 0), 0u)
        << text;
  } else {
    EXPECT_EQ(text, "");
  }
}

}  // namespace
