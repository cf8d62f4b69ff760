/*
 * Runs the wire senders against a udp_peer on the loopback interface and compares the bytes that
 * arrive with the expected text. A sender returns 1 once its datagram is out and 0 when nothing
 * was sent. The refusal tests check that 0 and, where a peer exists, that no datagram came.
 */
#include "link/wire.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "link/udp_peer.h"

namespace {

struct WireCase {
  std::function<int(const connection_t&)> send;
  const char* expected;
};

TEST(WireTexts, EachSenderWritesItsTextAsOneDatagram) {
  // Numbers are padded to at least five characters with two decimals, so 5.5 after "dash " gives
  // two blanks while -38 gives none extra. The say text holds % signs to show that it is never
  // used as a format.
  const WireCase cases[] = {
      {[](auto& c) { return send_move(c, -38, 0); }, "(move -38.00  0.00)"},
      {[](auto& c) { return send_dash(c, 5.5); }, "(dash  5.50)"},
      {[](auto& c) { return send_kick(c, 100, -90); }, "(kick 100.00 -90.00)"},
      {[](auto& c) { return send_turn(c, 28.6479); }, "(turn 28.65)"},
      {[](auto& c) { return send_turn_neck(c, -5.7296); }, "(turn_neck -5.73)"},
      {[](auto& c) { return send_catch(c, 45); }, "(catch 45.00)"},
      {[](auto& c) { return send_change_view(c, 0, 0); }, "(change_view narrow high)"},
      {[](auto& c) { return send_change_view(c, 1, 1); }, "(change_view normal low)"},
      {[](auto& c) { return send_change_view(c, 2, 0); }, "(change_view wide high)"},
      {[](auto& c) { return send_say(c, "AB%s%n"); }, "(say AB%s%n)"},
      {[](auto& c) { return send_bye(c); }, "(bye)"},
      {[](auto& c) { return send_dash_turn_neck(c, 5.5, 5.7296); }, "(dash  5.50)(turn_neck  5.73)"},
      {[](auto& c) { return send_kick_turn_neck(c, 50, 180, 10); },
       "(kick 50.00 180.00)(turn_neck 10.00)"},
      {[](auto& c) { return send_turn_turn_neck(c, 1, -1); }, "(turn  1.00)(turn_neck -1.00)"},
      {[](auto& c) { return send_catch_turn_neck(c, -45, 0); }, "(catch -45.00)(turn_neck  0.00)"},
      {[](auto& c) { return send_move_turn_neck(c, 1, 2, 3); }, "(move  1.00  2.00)(turn_neck  3.00)"},
  };
  udp_peer peer;
  for (const auto& c : cases) {
    EXPECT_EQ(c.send(peer.conn), 1) << c.expected;
    EXPECT_EQ(peer.next(), c.expected);
  }
}

TEST(WireTexts, UnknownViewCodesSendNothing) {
  udp_peer peer;
  EXPECT_EQ(send_change_view(peer.conn, 3, 0), 0);
  EXPECT_EQ(send_change_view(peer.conn, -1, 0), 0);
  EXPECT_EQ(send_change_view(peer.conn, 1, 2), 0);
  EXPECT_EQ(peer.next(), "<none>");
}

TEST(WireTexts, TextTooLongForTheBufferIsNotSentCut) {
  udp_peer peer;
  // The text alone is as long as the buffer, so "(say " and ")" cannot fit as well.
  const std::string huge(wire_buffer_size, 'x');
  EXPECT_EQ(send_say(peer.conn, huge.c_str()), 0);
  EXPECT_EQ(peer.next(), "<none>");
}

TEST(WireTexts, ClosedSocketFails) {
  // Descriptor -1 is never open, so the send itself fails.
  connection_t dead{};
  dead.socket_fd = -1;
  EXPECT_EQ(send_dash(dead, 10), 0);
}

}  // namespace
