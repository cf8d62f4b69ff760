#include "runtime/log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <numbers>
#include <string>

namespace {

// Runs one printer against a scratch log and returns what it wrote.
std::string traced(const std::function<void()>& print) {
  FILE* file = std::tmpfile();
  set_log_file(file);
  print();
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char chunk[256];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
  set_log_file(nullptr);
  std::fclose(file);
  return text;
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

}  // namespace
