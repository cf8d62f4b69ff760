#include "runtime/log.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>

#include "runtime/agent_record.h"
#include "runtime/init.h"
#include "runtime/log_capture.h"

namespace {

// Runs one printer against a scratch log and returns what it wrote.
std::string traced(const std::function<void()>& print) {
  log_capture log;
  print();
  return log.text();
}

struct PrinterCase {
  const char* name;
  std::function<void()> print;
  const char* expected;
};

constexpr double pi = std::numbers::pi;

TEST(TracePrinters, FormatValuesAndSentinels) {
  const PrinterCase cases[] = {
      {"int", [] { trace_int(42); }, "42"},
      {"int 210", [] { trace_int(210); }, "ERR"},
      {"double", [] { trace_double(3.14159); }, " 3.14"},
      {"double near 210", [] { trace_double(210.00005); }, "ERR"},
      {"double past 210", [] { trace_double(210.1); }, "210.10"},
      {"angle", [] { trace_angle(pi / 2); }, " 90.0"},
      {"angle DIR_ERR", [] { trace_angle(DIR_ERR); }, "DIR_ERR"},
      {"angle 210", [] { trace_angle(210.0); }, "DIR_ERR"},
      {"polar", [] { trace_polar({3, -pi / 4}); }, "(  3.00, -45.00 )"},
      {"polar unknown dir", [] { trace_polar({3, DIR_ERR}); }, "(  3.00, DIR_ERR )"},
      {"polar invalid dist", [] { trace_polar({210, 0.5}); }, "( 210.00, DIR_ERR )"},
      {"point", [] { trace_point({-52.5, 7.01}); }, "[ -52.50,  7.01 ]"},
      {"newline", [] { trace_newline(); }, "\n"},
      {"text with format characters", [] { trace_text("100% %s %n"); }, "100% %s %n"},
  };
  for (const auto& c : cases) EXPECT_EQ(traced(c.print), c.expected) << c.name;
}

// Before open_log and after close_log there is no stream to write to.
TEST(TracePrinters, WriteNothingWithoutALog) {
  set_log_file(nullptr);
  trace_text("lost");
  trace_int(1);
  trace_double(2.5);
  trace_angle(pi);
  trace_polar({1, 0});
  trace_point({1, 2});
  trace_newline();
  EXPECT_EQ(log_stream(), nullptr);
  EXPECT_EQ(traced([] {}), "");
}

// Opens the log of team Red, number 7, from inside a fresh scratch
// directory, and tells where the writes went.
class LogFileName : public testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/agent_log_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    scratch_ = dir;
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(scratch_);
    std::snprintf(agent_record.team_name, sizeof agent_record.team_name, "%s", "Red");
    agent_record.unum = 7;
  }
  void TearDown() override {
    close_log();
    log_dir.clear();
    std::filesystem::current_path(old_cwd_);
    std::filesystem::remove_all(scratch_);
  }

  // The open log is /dev/null itself.
  static bool log_is_dev_null() {
    struct stat log_stat, null_stat;
    if (fstat(fileno(log_stream()), &log_stat) != 0 || stat("/dev/null", &null_stat) != 0)
      return false;
    return log_stat.st_dev == null_stat.st_dev && log_stat.st_ino == null_stat.st_ino;
  }

  std::filesystem::path scratch_, old_cwd_;
};

TEST_F(LogFileName, TeamAndTwoDigitNumberInTheWorkingDirectory) {
  ASSERT_EQ(open_log(), 0);
  trace_text("first");
  close_log();
  EXPECT_TRUE(std::filesystem::exists("Red_07.log"));
  ASSERT_EQ(open_log(), 0);  // appended to, not replaced
  trace_text(" second");
  close_log();
  EXPECT_EQ(std::filesystem::file_size("Red_07.log"), std::string("first second").size());
}

TEST_F(LogFileName, InsideTheLogDirectory) {
  std::filesystem::create_directory("logs");
  log_dir = "logs";
  ASSERT_EQ(open_log(), 0);
  EXPECT_FALSE(log_is_dev_null());
  close_log();
  EXPECT_TRUE(std::filesystem::exists("logs/Red_07.log"));
}

TEST_F(LogFileName, MissingDirectoryWritesToDevNull) {
  log_dir = "no-such-dir";
  ASSERT_EQ(open_log(), 0);
  EXPECT_TRUE(log_is_dev_null());
  trace_text("nowhere");
  close_log();
  EXPECT_TRUE(std::filesystem::is_empty("."));
}

TEST_F(LogFileName, NameTooLongForItsBufferWritesToDevNull) {
  // A directory that exists, whose path leaves no room in the 4096-byte
  // name buffer for the whole file name: a cut name would be a file
  // "Red_" in it.
  std::string dir;
  while (dir.size() < 4090) {
    const size_t room = 4090 - dir.size() - (dir.empty() ? 0 : 1);
    if (!dir.empty()) dir += '/';
    dir += std::string(std::min<size_t>(room, 200), 'd');
  }
  ASSERT_EQ(dir.size(), 4090u);
  std::filesystem::create_directories(dir);
  log_dir = dir;
  ASSERT_EQ(open_log(), 0);
  EXPECT_TRUE(log_is_dev_null());
  close_log();
  EXPECT_FALSE(std::filesystem::exists(dir + "/Red_"));
}

}  // namespace
