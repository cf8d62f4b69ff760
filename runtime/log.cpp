/*
 * Keeps one log stream for the process and formats trace values into it. The typed printers choose
 * between a number and an error word, then go through trace_text or trace_formatted, which do the
 * writing. Both hold the signals during a write, because the decision cycle runs in a signal
 * handler and traces to the same stream.
 */
#include "runtime/log.h"

#include <cmath>
#include <cstdarg>
#include <csignal>
#include <cstdio>
#include <numbers>

#include "runtime/agent_record.h"
#include "runtime/events.h"
#include "runtime/init.h"

namespace {

FILE* log_file = nullptr;
// Shared by every trace_formatted call, so it may be touched only while the signals are held.
char trace_buffer[1024];

// Stands for an unknown value; the printers show it as a word instead of a number.
constexpr double kInvalid = 210.0;
constexpr double kEps = 0.0001;

bool near(double value, double sentinel) { return std::fabs(value - sentinel) < kEps; }
bool prints_as_dir_err(double radians) { return near(radians, DIR_ERR) || near(radians, kInvalid); }

}  // namespace

int open_log() {
  trace_buffer[0] = '\0';
  char name[4096];
  int n = log_dir.empty()
              ? std::snprintf(name, sizeof name, "%s_%02u.log", agent_record.team_name,
                              static_cast<unsigned>(agent_record.unum))
              : std::snprintf(name, sizeof name, "%s/%s_%02u.log", log_dir.c_str(),
                              agent_record.team_name, static_cast<unsigned>(agent_record.unum));
  // A name that does not fit is not cut into some other path.
  FILE* file = nullptr;
  if (n >= 0 && static_cast<size_t>(n) < sizeof name) file = std::fopen(name, "a");
  if (!file) file = std::fopen("/dev/null", "a");
  log_file = file;
  if (!log_file) {
    std::fprintf(stderr, "Error in %s(%d): %s\n", "log", 99, "Unable open log file.");
    return 2;
  }
  return 0;
}

void close_log() {
  // Held across both steps, so no handler can write to a stream already closed but not yet null.
  signals_held held;
  if (log_file) std::fclose(log_file);
  log_file = nullptr;
}

// The stream set before is not closed here.
void set_log_file(FILE* file) { log_file = file; }

FILE* log_stream() { return log_file; }

void trace_text(std::string_view text) {
  if (!log_file) return;
  signals_held held;
  std::fwrite(text.data(), 1, text.size(), log_file);
}

void trace_formatted(const char* format, ...) {
  if (!log_file) return;
  // Must come before the buffer is touched, or a cycle starting midway would overwrite the text.
  // Output beyond 1023 characters is cut.
  signals_held held;
  trace_buffer[0] = '\0';
  va_list args;
  va_start(args, format);
  std::vsnprintf(trace_buffer, sizeof trace_buffer, format, args);
  va_end(args);
  std::fputs(trace_buffer, log_file);
}

void trace_int(int value) {
  if (value == 210) trace_text("ERR");
  else trace_formatted("%i", value);
}

void trace_double(double value) {
  if (near(value, kInvalid)) trace_text("ERR");
  else trace_formatted("%5.2f", value);
}

void trace_angle(double radians) {
  if (prints_as_dir_err(radians)) trace_text("DIR_ERR");
  else trace_formatted("%5.1f", to_degrees(radians));
}

void trace_polar(polar p) {
  // An invalid distance also hides the direction, yet is itself printed: 210 gives "( 210.00,
  // DIR_ERR )".
  if (prints_as_dir_err(p.dir) || near(p.dist, kInvalid)) trace_formatted("( %5.2f, DIR_ERR )", p.dist);
  else trace_formatted("( %5.2f, %5.2f )", p.dist, to_degrees(p.dir));
}

// Coordinates get no sentinel check, so 210 prints as a number.
void trace_point(point p) { trace_formatted("[ %5.2f, %5.2f ]", p.x, p.y); }

void trace_newline() { trace_text("\n"); }
