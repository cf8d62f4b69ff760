/*
 * Checks the values derived from the server's parameters: quantised distances, the default port
 * and the pause after a sense. The functions under test work on global records, so the fixture
 * resets these around each test, and tests with several steps reset or overwrite them again in
 * between.
 */
#include "runtime/server_params.h"

#include <gtest/gtest.h>

#include "runtime/agent_record.h"
#include "runtime/init.h"
#include "team_conf_dir.h"

namespace {

class ServerParams : public testing::Test {
 protected:
  void SetUp() override { start_from_start_up_state(); }
  void TearDown() override { reset_start_up_state(); }
};

TEST_F(ServerParams, QuantiseLikeTheServer) {
  server_params.q_step = 0.1;
  // With a step of 0.1, 1.085 is 10.85 steps and becomes 11, so 1.1; values already on a step stay
  // put.
  const struct {
    double in, out;
  } cases[] = {{1.085, 1.1}, {0.385, 0.4}, {0.6, 0.6}, {10.0, 10.0}, {30.0, 30.0}};
  for (const auto& c : cases) EXPECT_NEAR(quantise(c.in), c.out, 1e-9) << c.in;
}

TEST_F(ServerParams, DerivedDistancesAndPort) {
  set_default_server_params();
  EXPECT_EQ(server_link.server_port, 6000);
  EXPECT_NEAR(server_params.kickable, 1.1, 1e-9);
  EXPECT_NEAR(server_params.ball_collide_dist, 0.4, 1e-9);
  EXPECT_NEAR(server_params.player_collide_dist, 0.6, 1e-9);

  reset_start_up_state();
  // A port chosen before the defaults are applied survives them.
  server_link.server_port = 6001;
  set_default_server_params();
  EXPECT_EQ(server_link.server_port, 6001);
}

TEST_F(ServerParams, PausesFromTheStepOrTheOption) {
  const struct {
    const char* label;
    int goalie;
    long long option;  // microseconds, 0 for no -t
    // A derived pause may come out one microsecond short, so either value passes; an option that
    // is taken must match exactly.
    int pause, pause_short;
  } cases[] = {
      {"field player", 0, 0, 60000, 59999},
      {"goalie", 1, 0, 70000, 69999},
      {"-t below absolute pause", 0, 50000, 50000, 50000},
      {"goalie with -t", 1, 20000, 20000, 20000},
      {"-t equal to absolute pause", 0, 300000, 60000, 59999},
      {"-t not above 0", 0, -5000, 60000, 59999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    reset_start_up_state();
    agent_record.goalie = c.goalie;
    sense_pause_option = c.option;
    set_default_server_params();
    EXPECT_EQ(agent_record.absolute_pause, 300000);
    EXPECT_TRUE(agent_record.pause_after_sense == c.pause ||
                agent_record.pause_after_sense == c.pause_short)
        << agent_record.pause_after_sense;
  }
}

// The server's own step changes absolute_pause; the option is measured
// against the new period.
TEST_F(ServerParams, OptionCheckedAgainstTheCurrentPeriod) {
  sense_pause_option = 80000;
  agent_record.pause_after_sense = 30500;
  agent_record.absolute_pause = 150000;
  apply_sense_pause_option();
  EXPECT_EQ(agent_record.pause_after_sense, 80000);

  agent_record.pause_after_sense = 24400;
  agent_record.absolute_pause = 75000;
  // 80000 was below 150000 and replaced the pause; it is not below 75000, so 24400 stays.
  apply_sense_pause_option();
  EXPECT_EQ(agent_record.pause_after_sense, 24400);
}

}  // namespace
