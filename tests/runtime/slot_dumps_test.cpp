/*
 * Fills the four command slots, dumps them into one captured log and compares the whole text, so
 * field widths, units and order are all fixed.
 */
#include "runtime/slot_dumps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>

#include "runtime/agent_record.h"
#include "runtime/log_capture.h"

namespace {

TEST(SlotDumps, LayoutOfEachSlot) {
  std::memset(&agent_record, 0, sizeof agent_record);
  agent_record.current_time = 42;
  command_slot& m = agent_record.motor_command;
  m.Command_ID = CMD_KICK;
  m.kick_power = 100;
  m.kick_dir = -std::numbers::pi / 2;
  m.dash_power = 5.5;
  m.turn_moment = std::numbers::pi;
  m.move_x = -38;
  // Prints as 0.2 with one decimal: 0.25 is an exact tie and goes to the even digit.
  m.move_y = 0.25;
  m.catch_dir = std::numbers::pi / 4;
  agent_record.neck_command.Command_ID = CMD_TURN_NECK;
  agent_record.neck_command.neck_angle = 0.1;
  command_slot& s = agent_record.sensor_command;
  // Differs from the clock of 42 because this dump prints the slot's own stamp, unlike the motor
  // and neck dumps.
  s.send_time = 41;
  s.slot_view_width = 2;
  s.slot_view_quality = 1;
  command_slot& say = agent_record.say_command;
  say.send_time = 40;
  // The percent sign must come out unchanged, so the text cannot serve as a format string.
  std::memcpy(say.say_text, "AB%s", 5);

  log_capture log;
  dump_motor_command();
  dump_neck_command();
  dump_sensor_command();
  s.slot_view_width = 3;
  s.slot_view_quality = 0;
  dump_sensor_command();
  dump_say_command();
  EXPECT_EQ(log.text(),
            "Time:42 Command_ID = 3 Args-> kick(100.0, -90.0) dash(  5.5) turn(180.0) "
            "move(-38.0,   0.2) catch( 45.0)\n"
            "Time:42 Command_ID = 5 Args-> turn(  5.7)\n"
            "Time:41 ChangeView -> <Wide, Low>\n"
            "Time:41 ChangeView -> <ERROR, High>\n"
            "Time:40 Say -> <AB%s>\n");
}

}  // namespace
