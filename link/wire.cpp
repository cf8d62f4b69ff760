/*
 * Turns command arguments into the server's parenthesised texts and hands each finished text to
 * send_message in a single call. The senders with arguments share send_formatted, which holds the
 * buffer and the length check; send_bye passes its constant text straight on. The result of
 * send_message goes back unchanged, and 0 also stands for a text that was never handed over.
 */
#include "link/wire.h"

#include <cstdio>

namespace {

// Formats with one of our own fixed formats and sends the text; a text
// that would not fit is not sent cut short.
template <typename... Args>
int send_formatted(const connection_t& conn, const char* format, Args... args) {
  char text[wire_buffer_size];
  const int n = std::snprintf(text, sizeof text, format, args...);
  // snprintf returns the length the full text needs, without the terminator, or a negative value
  // on an error. A length equal to the buffer size has therefore already lost a character: with
  // 8204 bytes, the longest text sent has 8203.
  if (n < 0 || n >= static_cast<int>(sizeof text)) return 0;
  return send_message(conn, text);
}

}  // namespace

int send_move(const connection_t& conn, double x, double y) {
  return send_formatted(conn, "(move %5.2f %5.2f)", x, y);
}

int send_dash(const connection_t& conn, double power) {
  return send_formatted(conn, "(dash %5.2f)", power);
}

int send_kick(const connection_t& conn, double power, double dir_deg) {
  return send_formatted(conn, "(kick %5.2f %5.2f)", power, dir_deg);
}

int send_turn(const connection_t& conn, double moment_deg) {
  return send_formatted(conn, "(turn %5.2f)", moment_deg);
}

int send_turn_neck(const connection_t& conn, double angle_deg) {
  return send_formatted(conn, "(turn_neck %5.2f)", angle_deg);
}

int send_catch(const connection_t& conn, double dir_deg) {
  return send_formatted(conn, "(catch %5.2f)", dir_deg);
}

int send_change_view(const connection_t& conn, int width, int quality) {
  static constexpr const char* widths[] = {"narrow", "normal", "wide"};
  static constexpr const char* qualities[] = {"high", "low"};
  // The codes index the two name arrays below, so the range test has to come before the lookup.
  if (width < 0 || width > 2 || quality < 0 || quality > 1) return 0;
  return send_formatted(conn, "(change_view %s %s)", widths[width], qualities[quality]);
}

int send_say(const connection_t& conn, const char* text) {
  if (!text) return 0;
  return send_formatted(conn, "(say %s)", text);
}

int send_bye(const connection_t& conn) { return send_message(conn, "(bye)"); }

// Power 80 and neck -45 give "(dash 80.00)(turn_neck -45.00)"; the paired senders below join their
// two commands in the same way.
int send_dash_turn_neck(const connection_t& conn, double power, double neck_deg) {
  return send_formatted(conn, "(dash %5.2f)(turn_neck %5.2f)", power, neck_deg);
}

int send_kick_turn_neck(const connection_t& conn, double power, double dir_deg, double neck_deg) {
  return send_formatted(conn, "(kick %5.2f %5.2f)(turn_neck %5.2f)", power, dir_deg, neck_deg);
}

int send_turn_turn_neck(const connection_t& conn, double moment_deg, double neck_deg) {
  return send_formatted(conn, "(turn %5.2f)(turn_neck %5.2f)", moment_deg, neck_deg);
}

int send_catch_turn_neck(const connection_t& conn, double dir_deg, double neck_deg) {
  return send_formatted(conn, "(catch %5.2f)(turn_neck %5.2f)", dir_deg, neck_deg);
}

int send_move_turn_neck(const connection_t& conn, double x, double y, double neck_deg) {
  return send_formatted(conn, "(move %5.2f %5.2f)(turn_neck %5.2f)", x, y, neck_deg);
}
