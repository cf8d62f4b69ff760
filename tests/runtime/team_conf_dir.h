// Test helpers: a scratch working directory holding a team.conf, and a
// reset of the records the command line and team.conf fill.
#pragma once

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

// The state main starts from: zeroed records, nothing loaded; the
// formation records loaded since the last reset are released.
inline void reset_start_up_state() {
  reset_team_cfg();
  agent_record = agent_record_t{};
  server_link = server_link_t{};
  reconnect_mode = 0;
  sense_pause_option = 0;
  log_dir.clear();
}

// A test's start: the formation records it finds are an earlier test's (a
// play test's is static, another's may have lived on its stack), not its
// own to release, so they are dropped before the reset.
inline void start_from_start_up_state() {
  for (formation*& f : agent_record.formations) f = nullptr;
  reset_start_up_state();
}
