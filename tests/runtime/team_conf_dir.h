// Test helpers: a scratch working directory holding a team.conf, and a
// reset of the records the command line and team.conf fill.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "runtime/agent_record.h"
#include "runtime/init.h"
#include "runtime/server_params.h"
#include "runtime/team_config.h"

inline std::string fixture_path(const char* name) {
  return std::string(TESTS_DIR) + "/fixtures/teamconf/" + name;
}

inline std::string real_team_conf() { return std::string(TESTS_DIR) + "/../team.conf"; }

// Enters a fresh temporary directory with `source` copied in as team.conf
// (no team.conf when source is empty) and returns to the old directory at
// the end of the scope.
struct scoped_team_conf {
  std::string old_dir;
  std::string dir;

  explicit scoped_team_conf(const std::string& source) {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) old_dir = cwd;
    char pattern[] = "/tmp/teamconf-XXXXXX";
    if (mkdtemp(pattern)) dir = pattern;
    if (!source.empty()) {
      std::ifstream in(source, std::ios::binary);
      std::ofstream out(dir + "/team.conf", std::ios::binary);
      out << in.rdbuf();
    }
    if (chdir(dir.c_str()) != 0) std::perror("chdir");
  }
  ~scoped_team_conf() {
    if (chdir(old_dir.c_str()) != 0) std::perror("chdir");
    std::remove((dir + "/team.conf").c_str());
    rmdir(dir.c_str());
  }
  scoped_team_conf(const scoped_team_conf&) = delete;
  scoped_team_conf& operator=(const scoped_team_conf&) = delete;
};

// Counts the tests begun, repeats included, so that a reset can tell the
// records filled in the test that runs now from those an earlier one left.
struct started_tests : testing::EmptyTestEventListener {
  static inline long count = 0;
  void OnTestStart(const testing::TestInfo&) override { ++count; }
};
inline const bool started_tests_counted = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new started_tests);
  return true;
}();

// The test in which the start-up state was last reset (0: none yet).
inline long start_up_state_reset_in = 0;

// The state main starts from: zeroed records, nothing loaded. The formation
// records are released only when they were loaded in the same test since
// its last reset; what a test finds on entry is not its own (a play test's
// formation is static, another's may have lived on its stack), so it is
// dropped.
inline void reset_start_up_state() {
  if (started_tests::count != start_up_state_reset_in)
    for (formation*& f : agent_record.formations) f = nullptr;
  start_up_state_reset_in = started_tests::count;
  reset_team_cfg();
  agent_record = agent_record_t{};
  server_link = server_link_t{};
  reconnect_mode = 0;
  sense_pause_option = 0;
  log_dir.clear();
}
