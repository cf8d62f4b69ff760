// The UDP socket to the simulation server and the joining handshake.
#pragma once

#include <netinet/in.h>

#include <array>
#include <cstdint>

// Other players of the server that one agent can have made: each join
// attempt at most one, with room to spare.
inline constexpr int max_told_ports = 8;

struct connection_t {
  int socket_fd;            // -1 when opening failed
  sockaddr_in server_addr;  // where commands go; the port follows the server
  // Network byte order; 0 until init_connection has joined. Once set, the
  // server speaks for this agent's player only from this port: datagrams
  // from any other port belong to some other player and are discarded.
  std::uint16_t player_port;
  // Network byte order: the port the join request went to, which speaks
  // for no player; 0 until init_connection has joined.
  std::uint16_t join_port;
  // The ports of other players already told to leave, each once.
  std::array<std::uint16_t, max_told_ports> told_ports;
  int told_count;
};

struct init_reply {
  int side;                  // 0 failure, 1 left, 2 right
  int unum;                  // -1 when the reply was not an init reply
  char playmode_text[32];
  int playmode_code;         // 21 when the reply was not an init reply
  std::uint16_t port;        // network byte order: the port the reply came from; 0 without one
};

// The server sends a body report every cycle in every play mode, before
// kick-off and at half time too: this long without a datagram from its
// address in the game means it is gone.
inline constexpr int server_silence_limit_ms = 10000;
// The bound of receive_message; server_silence_limit_ms unless a test
// lowers it.
extern int server_silence_ms;
// Called when receive_message finds nothing to read, before it waits; null
// in the agent. The fuzz target delivers a game's datagrams from here:
// true when it sent more, false when no more will come (the receive then
// ends as when its bound runs out).
extern bool (*receive_idle_hook)();

connection_t open_connection(const char* host, unsigned port, int async);
connection_t open_blocking_connection(const char* host, unsigned port);
connection_t open_async_connection(const char* host, unsigned port);
int send_message(const connection_t& conn, const char* text);
// One datagram from the server's address: 1 with the terminated text in
// buffer; 0 on a fatal receive error or when none has come for
// server_silence_ms (strangers' datagrams and signals do not shorten or
// stretch that wait). Once joined, only the player's own port counts as
// the server; the first datagram from a port other than that one and the
// join port (a second player that a repeated join request made) is
// answered with one "(bye)" to that port.
int receive_message(connection_t* conn, char* buffer, int size);
void close_connection(connection_t& conn);
// The server's answer to a join request as the join reads it: side 0 when
// it is no reply of that kind or lacks a part; port 0.
init_reply read_init_reply(const char* text);
init_reply read_reconnect_reply(const char* text);
init_reply send_init(const connection_t& conn, const char* team_name, double version, int goalie);
init_reply send_reconnect(const connection_t& conn, const char* team_name, int unum);
// 0 on success: from then on commands go to the port of the accepted
// reply, and only that port is heard.
int init_connection();
