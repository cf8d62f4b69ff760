// The UDP socket to the simulation server and the joining handshake.
#pragma once

#include <netinet/in.h>

struct connection_t {
  int socket_fd;            // -1 when opening failed
  sockaddr_in server_addr;  // where commands go; the port follows the server
};

struct init_reply {
  int side;                  // 0 failure, 1 left, 2 right
  int unum;                  // -1 when the reply was not an init reply
  char playmode_text[32];
  int playmode_code;         // 21 when the reply was not an init reply
};

// The server sends a body report every cycle in every play mode, before
// kick-off and at half time too: this long without a datagram from its
// address in the game means it is gone.
inline constexpr int server_silence_limit_ms = 10000;
// The bound of receive_message; server_silence_limit_ms unless a test
// lowers it.
extern int server_silence_ms;

connection_t open_connection(const char* host, unsigned port, int async);
connection_t open_blocking_connection(const char* host, unsigned port);
connection_t open_async_connection(const char* host, unsigned port);
int send_message(const connection_t& conn, const char* text);
// One datagram from the server's address: 1 with the terminated text in
// buffer; 0 on a fatal receive error or when none has come for
// server_silence_ms (strangers' datagrams and signals do not shorten or
// stretch that wait).
int receive_message(connection_t* conn, char* buffer, int size);
void close_connection(connection_t& conn);
init_reply send_init(const connection_t& conn, const char* team_name, double version, int goalie);
init_reply send_reconnect(const connection_t& conn, const char* team_name, int unum);
int init_connection();
