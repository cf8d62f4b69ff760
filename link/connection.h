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

connection_t open_connection(const char* host, unsigned port, int async);
connection_t open_blocking_connection(const char* host, unsigned port);
connection_t open_async_connection(const char* host, unsigned port);
int send_message(const connection_t& conn, const char* text);
int receive_message(connection_t* conn, char* buffer, int size);
void close_connection(connection_t& conn);
init_reply send_init(const connection_t& conn, const char* team_name, double version, int goalie);
init_reply send_reconnect(const connection_t& conn, const char* team_name, int unum);
int init_connection();
