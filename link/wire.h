// The protocol texts of the commands the agent sends to the server. Each
// sender formats its text into a bounded buffer and sends it as one
// datagram; angles arrive already in degrees. 1 when the whole text went
// out, else 0.
#pragma once

#include "link/connection.h"

// Room of the text buffer of every sender.
inline constexpr int wire_buffer_size = 8204;

int send_move(const connection_t& conn, double x, double y);
int send_dash(const connection_t& conn, double power);
int send_kick(const connection_t& conn, double power, double dir_deg);
int send_turn(const connection_t& conn, double moment_deg);
int send_turn_neck(const connection_t& conn, double angle_deg);
int send_catch(const connection_t& conn, double dir_deg);
// width 0 narrow, 1 normal, 2 wide; quality 0 high, 1 low. Any other code
// sends nothing and gives 0.
int send_change_view(const connection_t& conn, int width, int quality);
int send_say(const connection_t& conn, const char* text);
int send_bye(const connection_t& conn);

// A body command and the neck turn in one datagram.
int send_dash_turn_neck(const connection_t& conn, double power, double neck_deg);
int send_kick_turn_neck(const connection_t& conn, double power, double dir_deg, double neck_deg);
int send_turn_turn_neck(const connection_t& conn, double moment_deg, double neck_deg);
int send_catch_turn_neck(const connection_t& conn, double dir_deg, double neck_deg);
// Exists for completeness; the agent sends a move and a neck turn apart.
int send_move_turn_neck(const connection_t& conn, double x, double y, double neck_deg);
