// The player's log file and the printers that write every trace line.
#pragma once

#include <cstdio>
#include <string_view>

#include "world/geometry.h"

#ifndef AGENT_TRACE
#define AGENT_TRACE 1
#endif

// True in the tracing build. Debug trace is written as
//   if (tracing) { trace_text("..."); ... }
// so that the quiet build compiles it out.
inline constexpr bool tracing = AGENT_TRACE != 0;

// Opens "<log_dir>/<team>_<unum>.log" (or "<team>_<unum>.log" without -d)
// for appending; "/dev/null" when that fails. 0, or 2 when nothing opened.
int open_log();
void close_log();
// Makes an already open stream the log (tests read back what was traced).
void set_log_file(FILE* file);
// The open log, or null while none is open.
FILE* log_stream();

// The printers write nothing while no log is open.

void trace_text(std::string_view text);
// One line piece formatted with a bounded snprintf; the format is always
// the program's own, never a text it was given.
void trace_formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
void trace_int(int value);
void trace_double(double value);
void trace_angle(double radians);
void trace_polar(polar p);
void trace_point(point p);
void trace_newline();
