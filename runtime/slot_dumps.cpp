#include "runtime/slot_dumps.h"

#include <cstdio>
#include <numbers>

#include "runtime/agent_record.h"
#include "runtime/log.h"

namespace {

double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// The formats are ours; the say text is only ever an argument.
template <typename... Args>
void dump_formatted(const char* format, Args... args) {
  char text[256];
  std::snprintf(text, sizeof text, format, args...);
  trace_text(text);
}

const char* width_word(int width) {
  switch (width) {
    case 0: return "Narrow";
    case 1: return "Normal";
    case 2: return "Wide";
    default: return "ERROR";
  }
}

const char* quality_word(int quality) {
  switch (quality) {
    case 0: return "High";
    case 1: return "Low";
    default: return "ERROR";
  }
}

}  // namespace

void dump_motor_command() {
  const command_slot& c = agent_record.motor_command;
  dump_formatted(
      "Time:%u Command_ID = %u Args-> kick(%5.1f, %5.1f) dash(%5.1f) turn(%5.1f) move(%5.1f, "
      "%5.1f) catch(%5.1f)\n",
      static_cast<unsigned>(agent_record.current_time), static_cast<unsigned>(c.Command_ID),
      c.kick_power, degrees(c.kick_dir), c.dash_power, degrees(c.turn_moment), c.move_x, c.move_y,
      degrees(c.catch_dir));
}

void dump_neck_command() {
  const command_slot& c = agent_record.neck_command;
  dump_formatted("Time:%u Command_ID = %u Args-> turn(%5.1f)\n",
                 static_cast<unsigned>(agent_record.current_time),
                 static_cast<unsigned>(c.Command_ID), degrees(c.neck_angle));
}

void dump_sensor_command() {
  const command_slot& c = agent_record.sensor_command;
  trace_text("Time:");
  trace_int(c.send_time);
  trace_text(" ChangeView -> <");
  trace_text(width_word(c.slot_view_width));
  trace_text(", ");
  trace_text(quality_word(c.slot_view_quality));
  trace_text(">\n");
}

void dump_say_command() {
  const command_slot& c = agent_record.say_command;
  // say_text is at most 11 characters; the bound keeps an unterminated
  // slot from running on.
  dump_formatted("Time:%u Say -> <%.*s>\n", static_cast<unsigned>(c.send_time),
                 static_cast<int>(sizeof c.say_text - 1), c.say_text);
}
