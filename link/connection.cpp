#include "link/connection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "link/playmode.h"
#include "link/wire.h"
#include "runtime/agent_record.h"
#include "runtime/events.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/field.h"

namespace {

constexpr int kReplyBuffer = 8192;
constexpr int kJoinAttempts = 3;
// A join reply that has not come after this long counts as a failed wait,
// so that start-up without a server ends instead of hanging.
constexpr int kReplyWaitMs = 1000;

long long now_ms() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

enum wait_result { WAIT_FATAL = 0, WAIT_GOT = 1, WAIT_TIMEOUT = 2 };

// The first word after the opening parenthesis, up to the first blank.
bool first_word_is(const char* text, const char* word) {
  char first[64] = "";
  if (std::sscanf(text, "(%63s", first) != 1) return false;
  return std::strcmp(first, word) == 0;
}

// What the join waits for: the answer to its request, or the server's
// refusal. The server's other datagrams (a first player's, whose reply was
// lost, sends its body reports every cycle) are no answer.
bool is_join_reply(const char* text) {
  return first_word_is(text, "init") || first_word_is(text, "reconnect") ||
         first_word_is(text, "error");
}

// A datagram of the server from a port other than the joined player's and
// the join port: a player of its own that a repeated join request made
// (its reply lost or slow) is told to leave, so that the server does not
// keep it on the field; nothing of that port is heard. Each port is told
// once; once the record is full no further port is.
void turn_away(connection_t& conn, std::uint16_t port) {
  const int told = std::clamp(conn.told_count, 0, max_told_ports);
  const auto end = conn.told_ports.begin() + told;
  if (std::find(conn.told_ports.begin(), end, port) != end || told == max_told_ports) return;
  conn.told_ports[told] = port;
  conn.told_count = told + 1;
  connection_t other = conn;
  other.server_addr.sin_port = port;
  send_bye(other);
}

// One datagram from the server's address into buffer, terminated; others
// are discarded, and so, with reply_only, is every datagram that is no
// answer to a join request. The wait ends timeout_ms after the call:
// neither the datagrams of strangers nor an interrupting signal stretch
// it. A socket made non-blocking is only looked at: nothing there is an
// empty text.
wait_result receive_from_server(connection_t* conn, char* buffer, int size, int timeout_ms,
                                bool reply_only = false) {
  if (size < 1) return WAIT_FATAL;
  const int fd = conn->socket_fd;
  const int flags = fcntl(fd, F_GETFL, 0);
  const bool nonblocking = flags >= 0 && (flags & O_NONBLOCK) != 0;
  const long long deadline = now_ms() + timeout_ms;
  for (;;) {
    sockaddr_in from = {};
    socklen_t from_len = sizeof from;
    // Read first and wait only when nothing is there, so that a socket
    // that cannot be read fails at once instead of waiting out the bound.
    const ssize_t n = recvfrom(fd, buffer, static_cast<size_t>(size - 1), MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&from), &from_len);
    if (n < 0) {
      if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
        const int err = errno;
        // The receive loop waits here with the signals unblocked; the line
        // must not be cut by a report a termination signal prints.
        signals_held held;
        std::fprintf(stderr, "FATAL ERROR: recvfrom: [%d] %s\n", err, std::strerror(err));
        return WAIT_FATAL;
      }
      buffer[0] = '\0';
      if (nonblocking) return WAIT_GOT;
      if (receive_idle_hook) {
        if (receive_idle_hook()) continue;
        return WAIT_TIMEOUT;
      }
      const long long left = deadline - now_ms();
      if (left <= 0) return WAIT_TIMEOUT;
      // An interrupted or failed poll just looks again; the deadline holds.
      pollfd pfd = {fd, POLLIN, 0};
      poll(&pfd, 1, static_cast<int>(left));
      continue;
    }
    if (from.sin_addr.s_addr != conn->server_addr.sin_addr.s_addr) continue;
    buffer[n] = '\0';
    if (conn->player_port != 0 && from.sin_port != conn->player_port) {
      if (from.sin_port != conn->join_port) turn_away(*conn, from.sin_port);
      continue;
    }
    if (reply_only && !is_join_reply(buffer)) continue;
    // The server answers from a port of its own; commands follow it.
    conn->server_addr.sin_port = from.sin_port;
    return WAIT_GOT;
  }
}

init_reply failed_reply(int unum) {
  init_reply reply = {};
  reply.side = 0;
  reply.unum = unum;
  reply.playmode_code = PM_ERROR;
  return reply;
}

int side_of(char letter) {
  if (letter == 'l') return 1;
  if (letter == 'r') return 2;
  return 0;
}

// The play-mode word cut at its first ")"; false when nothing is left of
// it (the reply ended before its play mode).
bool set_playmode(init_reply& reply, const char* word) {
  char text[sizeof reply.playmode_text];
  std::snprintf(text, sizeof text, "%s", word);
  if (char* close = std::strchr(text, ')')) *close = '\0';
  if (text[0] == '\0') return false;
  std::memcpy(reply.playmode_text, text, sizeof text);
  reply.playmode_code = playmode_code(reply.playmode_text);
  return true;
}

// Sends the request up to three times until a reply comes; the handshake
// works on a copy, so the stored connection keeps its port. *port is the
// port the reply came from.
bool join_exchange(connection_t link, const char* request, bool pause_between, char* buffer,
                   std::uint16_t* port) {
  for (int attempt = 0; attempt < kJoinAttempts; ++attempt) {
    if (!send_message(link, request)) return false;
    if (receive_from_server(&link, buffer, kReplyBuffer, kReplyWaitMs, true) == WAIT_GOT) {
      *port = link.server_addr.sin_port;
      return true;
    }
    if (pause_between && attempt + 1 < kJoinAttempts) sleep(1);
  }
  return false;
}

}  // namespace

int server_silence_ms = server_silence_limit_ms;
bool (*receive_idle_hook)() = nullptr;

connection_t open_connection(const char* host, unsigned port, int async) {
  connection_t conn = {};
  conn.socket_fd = -1;

  in_addr address = {};
  const hostent* entry = gethostbyname(host);
  if (entry && entry->h_addrtype == AF_INET && entry->h_addr_list && entry->h_addr_list[0]) {
    std::memcpy(&address, entry->h_addr_list[0], sizeof address);
  } else {
    const in_addr_t dotted = inet_addr(host);
    if (dotted == INADDR_NONE) return conn;
    address.s_addr = dotted;
  }

  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) {
    std::fputs("Can't open socket.\n", stderr);
    return conn;
  }
  if (async) {
    if (fcntl(fd, F_SETOWN, getpid()) < 0) {
      std::perror(" cannot set own.");
      close(fd);
      return conn;
    }
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
      std::perror(" cannot set FL.");
      close(fd);
      return conn;
    }
  }
  sockaddr_in local = {};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  local.sin_port = htons(0);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) < 0) {
    std::fputs("Can't bind local address.\n", stderr);
    close(fd);
    return conn;
  }
  conn.server_addr.sin_family = AF_INET;
  conn.server_addr.sin_addr = address;
  conn.server_addr.sin_port = htons(static_cast<std::uint16_t>(port));
  conn.socket_fd = fd;
  return conn;
}

connection_t open_blocking_connection(const char* host, unsigned port) {
  return open_connection(host, port, 0);
}

connection_t open_async_connection(const char* host, unsigned port) {
  return open_connection(host, port, 1);
}

int send_message(const connection_t& conn, const char* text) {
  if (conn.socket_fd < 0 || !text) return 0;
  const size_t length = std::strlen(text);
  const ssize_t n = sendto(conn.socket_fd, text, length, 0,
                           reinterpret_cast<const sockaddr*>(&conn.server_addr),
                           sizeof conn.server_addr);
  return n >= 0 && static_cast<size_t>(n) == length;
}

int receive_message(connection_t* conn, char* buffer, int size) {
  const wait_result got = receive_from_server(conn, buffer, size, server_silence_ms);
  if (got == WAIT_TIMEOUT) {
    char line[80];
    std::snprintf(line, sizeof line, "FATAL ERROR: no datagram from the server for %g s.\n",
                  server_silence_ms / 1000.0);
    // Both lines whole, before any report a termination signal prints.
    signals_held held;
    std::fputs(line, stderr);
    trace_text(line);
  }
  return got == WAIT_GOT;
}

void close_connection(connection_t& conn) {
  if (conn.socket_fd < 0) return;
  send_bye(conn);
  close(conn.socket_fd);
  conn.socket_fd = -1;
}

init_reply read_init_reply(const char* text) {
  if (!first_word_is(text, "init")) return failed_reply(-1);
  char side_letter = 0;
  int unum = 0;
  char word[32] = "";
  init_reply reply = failed_reply(-1);
  if (std::sscanf(text, "(init %c %d %31s", &side_letter, &unum, word) != 3) return reply;
  if (!set_playmode(reply, word)) return reply;
  reply.unum = unum;
  // A reply that does not give a side and a uniform number of the game is
  // no join.
  if (unum >= 1 && unum <= 11) reply.side = side_of(side_letter);
  return reply;
}

init_reply read_reconnect_reply(const char* text) {
  init_reply reply = failed_reply(-1);
  if (!first_word_is(text, "reconnect")) return reply;
  char side_letter = 0;
  char word[32] = "";
  if (std::sscanf(text, "(reconnect %c %31s", &side_letter, word) != 2) return reply;
  if (!set_playmode(reply, word)) return reply;
  reply.side = side_of(side_letter);
  return reply;
}

init_reply send_init(const connection_t& conn, const char* team_name, double version, int goalie) {
  char request[128];
  std::snprintf(request, sizeof request,
                goalie ? "(init %s (version %5.3f) (goalie))" : "(init %s (version %5.3f))",
                team_name, version);
  static char buffer[kReplyBuffer];
  std::uint16_t port = 0;
  if (!join_exchange(conn, request, true, buffer, &port)) return failed_reply(0);
  init_reply reply = read_init_reply(buffer);
  reply.port = port;
  return reply;
}

init_reply send_reconnect(const connection_t& conn, const char* team_name, int unum) {
  char request[128];
  std::snprintf(request, sizeof request, "(reconnect %s %d)", team_name, unum);
  static char buffer[kReplyBuffer];
  std::uint16_t port = 0;
  if (!join_exchange(conn, request, false, buffer, &port)) return failed_reply(-1);
  init_reply reply = read_reconnect_reply(buffer);
  reply.port = port;
  return reply;
}

int init_connection() {
  std::fprintf(stderr, "Init connection with server => %s : %u ...\n", server_link.server_host,
               static_cast<unsigned>(server_link.server_port));
  server_link.connection =
      open_blocking_connection(server_link.server_host, server_link.server_port);
  server_connection = &server_link.connection;
  if (server_link.connection.socket_fd < 0) {
    std::perror("Init connection");
    return 1;
  }

  init_reply reply;
  if (!reconnect_mode) {
    reply = send_init(server_link.connection, agent_record.team_name, 7.0, agent_record.goalie);
    if (reply.side == 0) {
      std::fprintf(stderr, "Error in %s(%d): %s\n", "init", 566, "Unable init connect with server.");
      return 2;
    }
    agent_record.unum = reply.unum;
  } else {
    reply = send_reconnect(server_link.connection, agent_record.team_name, agent_record.unum);
    if (reply.side == 0) {
      std::fprintf(stderr, "Error in %s(%d): %s\n", "init", 575,
                   "Unable reinit connect with server.");
      return 3;
    }
  }
  std::fprintf(stderr, "Init info: team=%s unum=%d side=%d mode=%d\n", agent_record.team_name,
               agent_record.unum, reply.side, reply.playmode_code);
  agent_record.side = reply.side;
  field.playmode = reply.playmode_code;
  // One player per agent: a join request repeated after a slow reply can
  // make the server field a second player, whose datagrams reach this
  // socket from a port of their own. Only the accepted reply's port is
  // this agent's player, and its commands go there from the start.
  server_link.connection.join_port = htons(server_link.server_port);
  server_link.connection.server_addr.sin_port = reply.port;
  server_link.connection.player_port = reply.port;
  return 0;
}
