// Turning the filled command slots of a cycle into datagrams, counting
// what went out.
#pragma once

#include "runtime/agent_record.h"

// Sends one slot on the server connection; with a neck slot a dash, kick,
// turn or catch goes out together with the neck turn in one datagram.
// 1 when the datagram went out (an empty slot counts as sent), else 0.
int send_command(command_slot& slot, const command_slot* neck);
// The body command, with the neck turn in the same datagram unless the
// body command is a move. 1 when anything was sent.
int send_motor_command();
// The change of view and the message to the teammates; 0 when the slot is
// free.
int send_sensor_command();
int send_say_command();

// Counter index of a Command_ID; CNT_NONE for an unknown one.
counter_index counter_of(int command_id);
