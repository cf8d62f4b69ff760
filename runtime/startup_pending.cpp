// Stand-ins for the start-up and the connection until they are in.
#include <sys/socket.h>

#include <cstring>

#include "link/connection.h"
#include "runtime/agent.h"

timeval start_time;
volatile int stop_flag;

int agent_main(int, char**) { return -1; }
int print_post_game_stat() { return 0; }
void time_stat_start(time_stat* stat) { if (stat) gettimeofday(&stat->start, nullptr); }
void time_stat_stop(time_stat* stat) { if (stat) ++stat->count; }

// The text goes out as one datagram without its terminating zero. A failed sendto gives -1, which
// can't equal the length, so failures and short sends both return 0. The text must be terminated,
// because strlen measures it.
int send_message(const connection_t& conn, const char* text) {
  const size_t n = std::strlen(text);
  const ssize_t sent = sendto(conn.socket_fd, text, n, 0,
                              reinterpret_cast<const sockaddr*>(&conn.server_addr),
                              sizeof conn.server_addr);
  return sent == static_cast<ssize_t>(n) ? 1 : 0;
}
