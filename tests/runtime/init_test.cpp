/*
 * Feeds argument lists to parse_command_line and checks the return code, the text on both output
 * streams and the values left in the globals agent_record, server_link, reconnect_mode, log_dir
 * and sense_pause_option. Since the results live in globals, the fixture resets them around each
 * test and the table loop resets them again before each row. Each run goes through run_parse,
 * which builds argv and captures the streams; a row's own check then reads the globals.
 */
#include "runtime/init.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runtime/agent_record.h"
#include "runtime/server_params.h"
#include "runtime/team_config.h"
#include "team_conf_dir.h"

namespace {

// Expected on stdout, and only when there are no arguments; the error texts below are expected on
// stderr.
const char* const kUsage =
    "Usage : agent -n Name -h ServerHost[-p ServerPort][-d LogDir][-g][-t Time][-r Unum]\n"
    "        -h = connect rccserver on host <ServerHost>\n"
    "        -p = connect rccserver on port <ServerPort> (default 6000)\n"
    "        -t = change timeout to <Time> for begin decide after sense_body in millisec\n"
    "        -r = for reconnect with <Unum>\n"
    "        -g = for goalie\n"
    " where <Name> one of descripted in section [Players] of team.conf\n\n";
const char* const kMandatory =
    "Error in init(75): command line parameters -n and -h are mandatory\n\n";
// Return code 3 covers a missing host, a bad -t value and a name that is too long, so the rows
// need these texts as well as the code to tell the cases apart.
const char* const kNoName = "Error in init(134): Error in parameters\n";
const char* const kNoHost = "Error in init(140): Server name does not specified\n";
const char* const kBadT = "Error in init(110): parameter for option -t is invalid\n";
const char* const kBadConf = "Error in init(146): Errors during load team.conf\n";

struct run_result {
  int rc;
  std::string out;
  std::string err;
};

// The strings in texts back the pointers in argv, so texts must be complete before the first
// data() is taken: growing the vector later could move the strings. The closing nullptr is not
// counted in argc, as in a real main.
run_result run_parse(const std::vector<std::string>& args) {
  std::vector<std::string> texts = {"agent"};
  texts.insert(texts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& t : texts) argv.push_back(t.data());
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int rc = parse_command_line(static_cast<int>(texts.size()), argv.data());
  run_result r{rc, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
  return r;
}

// pause_after_sense of the defaults: 0.6 (goalie 0.7) of a 100 ms step,
// possibly one microsecond short.
void expect_step_pause(int factor_tenths) {
  // In microseconds: 6 gives 60000, so 59999 and 60000 both pass.
  const int exact = 10000 * factor_tenths;
  EXPECT_TRUE(agent_record.pause_after_sense == exact || agent_record.pause_after_sense == exact - 1)
      << agent_record.pause_after_sense;
}

// One row of the table. The err text is compared on success too, where it must be empty; check may
// be null when the code and the text say enough.
struct cli_case {
  const char* label;
  std::vector<std::string> args;
  int rc;
  const char* err;
  std::function<void()> check;
};

class CommandLine : public testing::Test {
 protected:
  void SetUp() override { start_from_start_up_state(); }
  void TearDown() override { reset_start_up_state(); }
};

TEST_F(CommandLine, ResultCodesAndValues) {
  // Has to be a named variable: a temporary would be destroyed before the loop parses the first
  // row.
  scoped_team_conf conf(fixture_path("cmdline.conf"));
  // The longest host name accepted and the shortest one refused. The rows for 15 and 16 characters
  // mark the same edge for the player name.
  const std::string host31(31, 'h');
  const std::string host32(32, 'h');
  const cli_case cases[] = {
      {"no arguments", {}, 1, kMandatory, nullptr},
      {"host without name", {"-h", "srv"}, 2, kNoName, nullptr},
      {"name without host", {"-n", "Bob"}, 3, kNoHost, nullptr},
      {"name and host", {"-n", "Bob", "-h", "srv"}, 0, "",
       [] {
         EXPECT_STREQ(agent_record.player_name, "Bob");
         EXPECT_STREQ(server_link.server_host, "srv");
         EXPECT_EQ(server_link.server_port, 6000);
         EXPECT_STREQ(agent_record.team_name, "Testers");
         // The number comes from the team configuration, while unum stays 0 until -r sets it.
         EXPECT_EQ(agent_record.player_number, 1);
         EXPECT_EQ(agent_record.goalie, 0);
         EXPECT_EQ(agent_record.unum, 0);
         EXPECT_EQ(reconnect_mode, 0);
         EXPECT_TRUE(log_dir.empty());
         // This is also the limit for -t: 299 ms replaces the pause after sense, 300 ms does not.
         EXPECT_EQ(agent_record.absolute_pause, 300000);
         expect_step_pause(6);
       }},
      {"15-character name", {"-n", "Fifteencharsabc", "-h", "srv"}, 0, "",
       [] { EXPECT_EQ(agent_record.player_number, 7); }},
      {"16-character name", {"-n", "Fifteencharsabcd", "-h", "srv"}, 3, "", nullptr},
      {"31-character host", {"-n", "Bob", "-h", host31}, 0, "",
       [&] { EXPECT_EQ(server_link.server_host, host31); }},
      {"32-character host", {"-n", "Bob", "-h", host32}, 4, "", nullptr},
      {"-n takes -h as name and as option", {"-n", "-h", "srv"}, 11, kBadConf,
       [] {
         // The argument after -n is taken as the name but is still read as an option itself, so -h
         // then takes srv as the host. Both mandatory values are present, and the run fails only
         // at team.conf with 11.
         EXPECT_STREQ(agent_record.player_name, "-h");
         EXPECT_STREQ(server_link.server_host, "srv");
       }},
      {"unknown option ignored", {"-x", "-n", "Bob", "-h", "srv"}, 0, "", nullptr},
      {"-r 0", {"-n", "Bob", "-h", "srv", "-r", "0"}, 4, "", nullptr},
      {"-r 12", {"-n", "Bob", "-h", "srv", "-r", "12"}, 4, "", nullptr},
      {"-r 11", {"-n", "Bob", "-h", "srv", "-r", "11"}, 0, "",
       [] {
         EXPECT_EQ(agent_record.unum, 11);
         EXPECT_EQ(reconnect_mode, 1);
       }},
      {"-t 5x", {"-n", "Bob", "-h", "srv", "-t", "5x"}, 3, kBadT, nullptr},
      {"-t INT_MAX", {"-n", "Bob", "-h", "srv", "-t", "2147483647"}, 3, kBadT, nullptr},
      {"-t INT_MIN", {"-n", "Bob", "-h", "srv", "-t", "-2147483648"}, 3, kBadT, nullptr},
      {"-t beyond 32 bits", {"-n", "Bob", "-h", "srv", "-t", "99999999999"}, 3, kBadT, nullptr},
      {"-t 40 replaces the pause", {"-n", "Bob", "-h", "srv", "-t", "40"}, 0, "",
       [] { EXPECT_EQ(agent_record.pause_after_sense, 40000); }},
      {"-t 299", {"-n", "Bob", "-h", "srv", "-t", "299"}, 0, "",
       [] { EXPECT_EQ(agent_record.pause_after_sense, 299000); }},
      {"-t equal to absolute pause is left out", {"-n", "Bob", "-h", "srv", "-t", "300"}, 0, "",
       [] { expect_step_pause(6); }},
      {"-t empty reads as 0", {"-n", "Bob", "-h", "srv", "-t", ""}, 0, "",
       [] { expect_step_pause(6); }},
      // 4295000 ms in 32-bit microseconds would wrap to 32704.
      {"-t without overflow", {"-n", "Bob", "-h", "srv", "-t", "4295000"}, 0, "",
       [] {
         // The full product is kept in 64 bits. Wrapped to 32704 it would fall below the absolute
         // pause of 300000 and pass for a valid setting; as it is, the default pause remains.
         EXPECT_EQ(sense_pause_option, 4295000000LL);
         expect_step_pause(6);
       }},
      {"-g", {"-g", "-n", "Bob", "-h", "srv"}, 0, "",
       [] {
         // The goalie's default is 70000 instead of 60000. An accepted -t still wins over it, as
         // the next row shows with 45000.
         EXPECT_EQ(agent_record.goalie, 1);
         expect_step_pause(7);
       }},
      {"-g with -t", {"-g", "-t", "45", "-n", "Bob", "-h", "srv"}, 0, "",
       [] { EXPECT_EQ(agent_record.pause_after_sense, 45000); }},
      {"-p and -d", {"-n", "Bob", "-h", "srv", "-p", "6001", "-d", "logs"}, 0, "",
       [] {
         EXPECT_EQ(server_link.server_port, 6001);
         EXPECT_EQ(log_dir, "logs");
       }},
      {"-n standing last", {"-h", "srv", "-n"}, 2, kNoName, nullptr},
      {"-h standing last", {"-n", "Bob", "-h"}, 3, kNoHost, nullptr},
      {"-r standing last", {"-n", "Bob", "-h", "srv", "-r"}, 0, "",
       [] { EXPECT_EQ(reconnect_mode, 0); }},
      {"-t standing last", {"-n", "Bob", "-h", "srv", "-t"}, 0, "",
       [] { expect_step_pause(6); }},
      {"-p standing last", {"-n", "Bob", "-h", "srv", "-p"}, 0, "",
       [] { EXPECT_EQ(server_link.server_port, 6000); }},
      {"-d standing last", {"-n", "Bob", "-h", "srv", "-d"}, 0, "",
       [] { EXPECT_TRUE(log_dir.empty()); }},
      {"name not in team.conf", {"-n", "Zed", "-h", "srv"}, 11, kBadConf, nullptr},
  };
  for (const cli_case& c : cases) {
    SCOPED_TRACE(c.label);
    // Without this, options of an earlier row, such as -g or -r 11, could show up in the values a
    // later row checks.
    reset_start_up_state();
    const run_result r = run_parse(c.args);
    EXPECT_EQ(r.rc, c.rc);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, c.args.empty() ? kUsage : "");
    // A std::function made from nullptr is empty, and calling it would throw.
    if (c.check) c.check();
  }
}

TEST_F(CommandLine, ReconnectModeIsClearedOnEveryParse) {
  scoped_team_conf conf(fixture_path("cmdline.conf"));
  // Set by hand with no reset before the parse, so the 0 below can only come from
  // parse_command_line itself. The table cannot show this, as it resets before each row.
  reconnect_mode = 1;
  EXPECT_EQ(run_parse({"-n", "Bob", "-h", "srv"}).rc, 0);
  EXPECT_EQ(reconnect_mode, 0);
}

TEST_F(CommandLine, MissingTeamConf) {
  scoped_team_conf conf("");
  const run_result r = run_parse({"-n", "Bob", "-h", "srv"});
  EXPECT_EQ(r.rc, 11);
  // Two lines in this order: the loader's reason, then the parser's general error. A name absent
  // from a readable team.conf gives the same code 11 but only the second line. strerror supplies
  // the system's own wording, which differs between platforms.
  EXPECT_EQ(r.err, std::string("load team cfg .: ") + std::strerror(ENOENT) + "\n" + kBadConf);
}

}  // namespace
