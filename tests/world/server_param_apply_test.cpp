/*
 * Checks how a server_param message becomes the values the agent plays with: units are converted,
 * speed and reach distances are derived, and unusable values are refused. Each test starts from
 * the recorded values, overwrites some by wire position with set(), and lets apply() build the
 * text, parse it into the current ring slot and call apply_server_params(). The results land in
 * the globals server_params and agent_record, so a second apply() works on top of the first until
 * SetUp() restores the defaults.
 */
#include "world/server_param_apply.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "link/parser.h"
#include "runtime/agent_record.h"
#include "runtime/dumps.h"
#include "runtime/init.h"
#include "runtime/log.h"
#include "runtime/log_capture.h"
#include "runtime/server_params.h"
#include "world/sensoric.h"

namespace {

constexpr double pi = std::numbers::pi;

// The server_param datagram the real server sent, as its 103 values.
std::vector<std::string> recorded_values() {
  // Returns the values of the first matching line, or none if the file has no such line, which the
  // size check in SetUp() then reports.
  std::ifstream in(DATAGRAMS_FILE);
  std::string line;
  while (std::getline(in, line)) {
    const auto at = line.find("(server_param ");
    if (at == std::string::npos || line[0] == '#') continue;
    // The 14 characters of "(server_param " are skipped, and the text ends before the last
    // bracket, so the words left are the bare values in wire order.
    std::string body = line.substr(at + 14);
    body = body.substr(0, body.rfind(')'));
    std::istringstream words(body);
    std::vector<std::string> values;
    for (std::string w; words >> w;) values.push_back(w);
    return values;
  }
  return {};
}

class ServerParamApplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before the defaults are set, because the default pause depends on the goalie flag in
    // this record.
    agent_record = {};
    reset_message_ring();
    set_default_server_params();
    values = recorded_values();
    // Lets set() index the vector without a check: positions 1 to 103 all exist from here on.
    ASSERT_EQ(values.size(), 103u);
  }
  // The applied values, some of them far beyond any server's, stay with
  // this test.
  void TearDown() override {
    set_default_server_params();
    reset_message_ring();
    agent_record = {};
  }

  // Sets the value at wire position pos (1..103).
  void set(int pos, const std::string& value) { values[pos - 1] = value; }

  void apply() {
    std::string text = "(server_param";
    for (const std::string& v : values) text += " " + v;
    text += ")";
    // A failure here leaves only apply(), not the test that called it, so the lines after the call
    // still run.
    ASSERT_EQ(parse_message(text.data(), current_message(), "mine"), 1);
    apply_server_params();
  }

  std::vector<std::string> values;
};

TEST_F(ServerParamApplyTest, RecordedMessageReplacesTheDefaults) {
  apply();
  const server_params_t& p = server_params;
  EXPECT_EQ(p.sim_step, 100000);
  EXPECT_EQ(p.drop_time, 100);
  EXPECT_DOUBLE_EQ(p.goal_size, 14.02);
  EXPECT_DOUBLE_EQ(p.inertia, 5);
  EXPECT_DOUBLE_EQ(p.player_size, 0.3);
  EXPECT_DOUBLE_EQ(p.player_decay, 0.4);
  EXPECT_DOUBLE_EQ(p.player_rand, 0.1);
  // Full power gives 100 * 0.006 = 0.6 per cycle, and a decay of 0.4 loses 0.6 of the speed each
  // cycle, so the speed levels off at 1.0.
  EXPECT_NEAR(p.player_max_speed, 1.0, 1e-12);  // 1.05 capped at 0.6 / 0.6
  EXPECT_DOUBLE_EQ(p.player_max_accel, 1);
  EXPECT_DOUBLE_EQ(p.max_stamina, 8000);
  EXPECT_DOUBLE_EQ(p.inc_stamina, 45);
  EXPECT_DOUBLE_EQ(p.dec_thr_recovery, 0.3);
  EXPECT_DOUBLE_EQ(p.min_recovery, 0.5);
  EXPECT_DOUBLE_EQ(p.dec_recovery, 0.002);
  EXPECT_DOUBLE_EQ(p.dec_thr_effort, 0.3);
  EXPECT_DOUBLE_EQ(p.min_effort, 0.6);
  EXPECT_DOUBLE_EQ(p.dec_effort, 0.005);
  EXPECT_DOUBLE_EQ(p.inc_thr_effort, 0.6);
  EXPECT_DOUBLE_EQ(p.inc_effort, 0.01);
  EXPECT_DOUBLE_EQ(p.ball_size, 0.085);
  EXPECT_DOUBLE_EQ(p.ball_decay, 0.94);
  EXPECT_DOUBLE_EQ(p.ball_rand, 0.05);
  EXPECT_DOUBLE_EQ(p.ball_max_speed, 3);
  EXPECT_DOUBLE_EQ(p.ball_max_accel, 2.7);
  EXPECT_DOUBLE_EQ(p.dash_rate, 0.006);
  EXPECT_DOUBLE_EQ(p.kick_rate, 0.027);
  EXPECT_DOUBLE_EQ(p.max_power, 100);
  EXPECT_DOUBLE_EQ(p.min_power, -100);
  // The message carries angles in degrees, while the parameters hold radians.
  EXPECT_NEAR(p.max_moment, pi, 1e-12);
  EXPECT_NEAR(p.min_moment, -pi, 1e-12);
  EXPECT_NEAR(p.max_neck_moment, pi, 1e-12);
  EXPECT_NEAR(p.min_neck_moment, -pi, 1e-12);
  EXPECT_NEAR(p.max_neck_dir, pi / 2, 1e-12);
  EXPECT_NEAR(p.min_neck_dir, -pi / 2, 1e-12);
  EXPECT_DOUBLE_EQ(p.catch_area_length, 1.2);
  EXPECT_DOUBLE_EQ(p.catch_area_width, 1);
  EXPECT_EQ(p.max_moves, 2);
  EXPECT_EQ(p.catch_ban_cycle, 5);
  EXPECT_EQ(p.use_offsides, 1);
  EXPECT_DOUBLE_EQ(p.q_step, 0.1);
  EXPECT_NEAR(p.kickable, 1.1, 1e-12);
  EXPECT_NEAR(p.ball_collide_dist, 0.4, 1e-12);
  EXPECT_NEAR(p.player_collide_dist, 0.6, 1e-12);
  // The pause is 61 percent of the step for a field player and 67 percent for a goalie; the
  // absolute pause is three steps. The tolerance allows for a product cut down to a whole
  // microsecond.
  EXPECT_NEAR(agent_record.pause_after_sense, 61000, 1);
  EXPECT_EQ(agent_record.absolute_pause, 300000);
}

TEST_F(ServerParamApplyTest, StepSetsBothPauses) {
  struct Case {
    const char* step;
    int goalie;
    int sim_step;
    int pause;  // or one microsecond less
    int absolute;
  };
  const Case cases[] = {
      {"150", 0, 150000, 91500, 450000},
      {"150", 1, 150000, 100500, 450000},
      {"100", 1, 100000, 67000, 300000},
      // No usable step: the previous step and pauses stay.
      {"0", 0, 100000, 60000, 300000},
      {"-20", 1, 100000, 70000, 300000},
      // Ten seconds is the longest step taken; beyond it, as for 0.
      {"10000", 0, 10000000, 6100000, 30000000},
      {"10001", 0, 100000, 60000, 300000},
      {"3000000", 1, 100000, 70000, 300000},  // its microseconds overflow an int
      {"99999999999", 0, 100000, 60000, 300000},  // read as the largest int
  };
  for (const Case& c : cases) {
    SetUp();
    agent_record.goalie = c.goalie;
    // Run again after the goalie flag is set, since the default pause is 70000 for a goalie and
    // 60000 otherwise. The cases with an unusable step expect exactly these defaults to stay.
    set_default_server_params();
    set(71, c.step);
    apply();
    SCOPED_TRACE(std::string(c.step) + (c.goalie ? " goalie" : ""));
    EXPECT_EQ(server_params.sim_step, c.sim_step);
    EXPECT_GE(agent_record.pause_after_sense, c.pause - 1);
    EXPECT_LE(agent_record.pause_after_sense, c.pause);
    EXPECT_EQ(agent_record.absolute_pause, c.absolute);
  }
}

TEST_F(ServerParamApplyTest, ReportShowsTheServersStep) {
  set(71, "150");
  apply();
  // Opened after apply(), so that the report is the first thing in the log even when tracing
  // writes the parameters.
  log_capture log;
  dump_params();
  const std::string text = log.text();
  // The pause of about 91500 microseconds is shown in whole milliseconds, cut to 91 and not
  // rounded to 92.
  EXPECT_EQ(text.substr(0, text.find('\n') + 1),
            "Params: simstep=150 ms, pause_after_sense=91 ms, kickable= 1.10\n");
}

TEST_F(ServerParamApplyTest, TracedParametersShowAnglesInDegrees) {
  // Opened before apply(), because the trace is written while the message is applied.
  log_capture log;
  apply();
  const std::string text = log.text();
  if (!tracing) {
    EXPECT_EQ(text, "");
    return;
  }
  // The fragments leave gaps on purpose: the text stops before the value of the pause, which may
  // be one microsecond lower. Rates show two decimals only, so 0.027 reads 0.03 and 0.006 reads
  // 0.01.
  for (const char* lines : {
           "\n--- Server parameters:\nsim step = 100000\ndrop time = 100\nq_step =  0.10\n"
           "goal size = 14.02\nball collide dist =  0.40\nplayer collide dist =  0.60\n"
           "--- Ball parameters:\n",
           "kickable =  1.10\n--- Player parameters:\npause after sense = ",
           "absolute pause = 300000\nsize =  0.30\n",
           "inertia =  5.00\nmax power = 100.00\nmin power = -100.00\nmax moment = 180.0\n"
           "min moment = -180.0\nmax neck moment = 180.0\nmin neck moment = -180.0\n"
           "max neck dir =  90.0\nmin neck dir = -90.0\nkick rate =  0.03\n"
           "dash rate =  0.01\ncatch area length =  1.20\ncatch area width =  1.00\n"
           "catch ban cycle = 5\nmax moves = 2\nuse offsides = 1\n",
       }) {
    EXPECT_NE(text.find(lines), std::string::npos) << lines << "\nin\n" << text;
  }
}

TEST_F(ServerParamApplyTest, PauseGivenOnTheCommandLineStays) {
  sense_pause_option = 50000;
  set(71, "150");
  apply();
  // Neither SetUp() nor TearDown() resets this global, so it is put back here, before the checks.
  // The option overrides only the pause after the sense; the absolute pause still follows the new
  // step.
  sense_pause_option = 0;
  EXPECT_EQ(agent_record.pause_after_sense, 50000);
  EXPECT_EQ(agent_record.absolute_pause, 450000);
}

TEST_F(ServerParamApplyTest, MaximumSpeedIsCappedByFullPowerDashing) {
  struct Case {
    const char* max_speed;
    const char* decay;
    double expected;
  };
  const Case cases[] = {
      {"1.2", "0.4", 1.0},
      {"0.8", "0.4", 0.8},
      {"1.2", "1.0", 1.2},  // an undecaying speed sets no cap
      {"1.2", "0.5", 1.2},  // 0.6 / 0.5
  };
  // The cap is 0.6 / (1 - decay). A decay of 1 would divide by zero, so there the sent maximum
  // counts as it is.
  for (const Case& c : cases) {
    SetUp();
    set(7, c.max_speed);
    set(4, c.decay);
    apply();
    EXPECT_NEAR(server_params.player_max_speed, c.expected, 1e-12)
        << c.max_speed << " decay " << c.decay;
  }
}

TEST_F(ServerParamApplyTest, ReachDistancesAreQuantisedWithTheNewStep) {
  struct Case {
    const char* q_step;
    const char* kickable;
    const char* player_size;
    double kick;
    double ball_collide;
    double player_collide;
  };
  const Case cases[] = {
      {"0.1", "1.085", "0.3", 1.1, 0.4, 0.6},
      {"0.1", "1.16", "0.3", 1.1, 0.4, 0.6},  // log scale first: 1.105, then 0.1 steps
      {"0.1", "1.085", "0.45", 1.1, 0.5, 0.9},
      // No usable step: plain 0.1 m steps.
      {"0", "1.16", "0.3", 1.2, 0.4, 0.6},
      {"-0.1", "1.16", "0.45", 1.2, 0.5, 0.9},
  };
  // The collision distances come from the sizes: 0.3 + 0.085 = 0.385 gives 0.4, and 0.45 + 0.085 =
  // 0.535 gives 0.5. Only a kickable of 1.16 tells the two roundings apart: 1.1 with the log scale
  // and 1.2 without it.
  for (const Case& c : cases) {
    SetUp();
    set(86, c.q_step);
    set(52, c.kickable);
    set(3, c.player_size);
    apply();
    SCOPED_TRACE(std::string("q_step ") + c.q_step + " kickable " + c.kickable);
    EXPECT_NEAR(server_params.kickable, c.kick, 1e-12);
    EXPECT_NEAR(server_params.ball_collide_dist, c.ball_collide, 1e-12);
    EXPECT_NEAR(server_params.player_collide_dist, c.player_collide, 1e-12);
  }
}

// One angle in one message, or in two when an earlier value is given. The member pointer lets a
// single test body read whichever parameter the wire position feeds.
struct AngleCase {
  const char* name;
  int position;         // wire position of the angle
  const char* earlier;  // its value in an earlier message, or none
  const char* value;
  double server_params_t::*member;
  double taken_deg;
};
// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as
// AngleCase. Failures then show the case name instead of raw bytes.
void PrintTo(const AngleCase& c, std::ostream* os) { *os << c.name; }

// Takes over the fixture's setup, so every case begins with the defaults and no angle carries over
// from another case.
class ServerAngle : public ServerParamApplyTest, public ::testing::WithParamInterface<AngleCase> {};

// A turn or neck angle of more than a half turn either way is not taken:
// the one before it (the default, or an earlier message's) stays.
TEST_P(ServerAngle, TakenWithinAHalfTurn) {
  const AngleCase& c = GetParam();
  // The earlier message is applied in full first; the second differs from it in this one value, so
  // whatever stays must come from the first.
  if (c.earlier) {
    set(c.position, c.earlier);
    apply();
  }
  set(c.position, c.value);
  apply();
  EXPECT_NEAR(server_params.*c.member, c.taken_deg * pi / 180, 1e-12);
}

// The cases for the neck direction show that a bad angle is refused and not clipped: 181 leaves
// the default 90, where clipping would give 180. Case names become part of the test names, so they
// must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    ServerParamApply, ServerAngle,
    ::testing::Values(
        AngleCase{"MaxMomentOnAHalfTurn", 40, nullptr, "180", &server_params_t::max_moment, 180},
        // The default is a half turn already: only after an earlier message's
        // quarter turn does a half turn show that it is taken.
        AngleCase{"MaxMomentOnAHalfTurnAfterAQuarter", 40, "90", "180",
                  &server_params_t::max_moment, 180},
        AngleCase{"MinMomentOnAHalfTurnAfterAQuarter", 41, "-90", "-180",
                  &server_params_t::min_moment, -180},
        AngleCase{"MinMomentFarBeyond", 41, nullptr, "1e308", &server_params_t::min_moment, -180},
        AngleCase{"MaxNeckMomentInside", 42, nullptr, "120", &server_params_t::max_neck_moment,
                  120},
        AngleCase{"MinNeckMomentJustBeyond", 43, nullptr, "-180.5",
                  &server_params_t::min_neck_moment, -180},
        AngleCase{"MaxNeckDirBeyondKeepsTheDefault", 44, nullptr, "181",
                  &server_params_t::max_neck_dir, 90},
        AngleCase{"MinNeckDirFarBeyond", 45, nullptr, "-1e308", &server_params_t::min_neck_dir,
                  -90},
        AngleCase{"MaxNeckDirBeyondKeepsAnEarlierMessages", 44, "60", "200",
                  &server_params_t::max_neck_dir, 60}),
    [](const ::testing::TestParamInfo<AngleCase>& info) { return info.param.name; });

}  // namespace
