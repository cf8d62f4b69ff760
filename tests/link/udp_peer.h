// A local UDP socket that plays the server for the senders: the agent's
// connection is pointed at it and every datagram sent can be read back.
#pragma once

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "link/connection.h"

struct udp_peer {
  int server_fd = -1;
  connection_t conn{};

  udp_peer() {
    server_fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(server_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(server_fd, reinterpret_cast<sockaddr*>(&addr), &len);
    conn.socket_fd = socket(AF_INET, SOCK_DGRAM, 0);
    conn.server_addr = addr;
  }
  ~udp_peer() {
    close(server_fd);
    close(conn.socket_fd);
  }
  udp_peer(const udp_peer&) = delete;
  udp_peer& operator=(const udp_peer&) = delete;

  // The next datagram, or "<none>" when nothing arrives within 200 ms.
  std::string next() {
    pollfd p{server_fd, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) return "<none>";
    char buffer[9000];
    const ssize_t n = recv(server_fd, buffer, sizeof buffer, 0);
    return n < 0 ? "<error>" : std::string(buffer, static_cast<size_t>(n));
  }
};
