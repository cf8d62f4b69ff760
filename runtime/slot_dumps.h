// The command slots as the senders write them into the log.
#pragma once

// "Time:.. Command_ID = .. Args-> kick(..) dash(..) turn(..) move(..) catch(..)"
void dump_motor_command();
// "Time:.. Command_ID = .. Args-> turn(..)"
void dump_neck_command();
// "Time:.. ChangeView -> <width, quality>"
void dump_sensor_command();
// "Time:.. Say -> <text>"
void dump_say_command();

// The words of the dumps for a view width (0..2) and quality (0..1);
// "ERROR" for any other code.
const char* view_width_word(int width);
const char* view_quality_word(int quality);
