#include "runtime/recv.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "link/parser.h"
#include "runtime/agent.h"
#include "runtime/agent_record.h"
#include "runtime/events.h"
#include "runtime/log_capture.h"
#include "runtime/server_params.h"
#include "world/field.h"

namespace {

const std::string recv_banner = "Recv:-------------------------------------------------------\n";
const std::string param_banner =
    "RecvServerParam:-------------------------------------------------------\n";

// The text of the first recorded datagram that begins with prefix.
std::string recorded(const std::string& prefix) {
  std::ifstream in(DATAGRAMS_FILE);
  std::string line;
  while (std::getline(in, line)) {
    const size_t at = line.find(" (");
    if (line[0] != '#' && at != std::string::npos && line.compare(at + 1, prefix.size(), prefix) == 0)
      return line.substr(at + 1);
  }
  return "";
}

bool alarm_blocked_now() {
  sigset_t mask;
  sigprocmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, SIGALRM) == 1;
}

int loopback_socket(sockaddr_in* addr) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  *addr = {};
  addr->sin_family = AF_INET;
  addr->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(addr), sizeof *addr);
  socklen_t len = sizeof *addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(addr), &len);
  return fd;
}

// The loop on a socket of its own, fed by a local "server" whose
// datagrams are all waiting before the loop starts.
struct RecvTest : ::testing::Test {
  sockaddr_in agent_addr{};
  sockaddr_in server_addr{};
  int server_fd = -1;
  connection_t conn{};
  connection_t* saved = nullptr;

  void SetUp() override {
    std::memset(&agent_record, 0, sizeof agent_record);
    reset_world();
    set_default_server_params();
    reset_message_ring();
    reset_events();
    reset_termination();
    ASSERT_EQ(Init_events(), 0);
    server_fd = loopback_socket(&server_addr);
    conn.socket_fd = loopback_socket(&agent_addr);
    conn.server_addr = server_addr;
    saved = server_connection;
    server_connection = &conn;
  }
  void TearDown() override {
    const itimerval off = {};
    setitimer(ITIMER_REAL, &off, nullptr);
    Unblock_sig();
    signal(SIGALRM, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    server_connection = saved;
    close(conn.socket_fd);
    close(server_fd);
    set_default_server_params();
    reset_termination();
    reset_events();
  }

  void send_datagram(const std::string& text) {
    sendto(server_fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&agent_addr),
           sizeof agent_addr);
  }

  // Recv_msg, ended after 3 s at the latest; true when it ended by itself.
  bool run_loop() {
    std::atomic<bool> done{false};
    std::atomic<bool> timed_out{false};
    std::thread guard([&] {
      sigset_t all;
      sigfillset(&all);
      pthread_sigmask(SIG_BLOCK, &all, nullptr);
      for (int i = 0; i < 300 && !done; ++i) usleep(10000);
      if (done) return;
      timed_out = true;
      stop_flag = 1;
      send_datagram("(wake)");
    });
    Recv_msg();
    done = true;
    guard.join();
    return !timed_out;
  }
};

TEST_F(RecvTest, QuietBuildWritesOnlyTheServerParamEcho) {
  const std::string params = recorded("(server_param ");
  const std::string player_param = recorded("(player_param ");
  ASSERT_FALSE(params.empty());
  ASSERT_FALSE(player_param.empty());
  log_capture log;
  send_datagram(params);
  send_datagram(player_param);
  send_datagram("(nonsense 1 2)");
  send_datagram("(hear 0 referee time_over)");
  ASSERT_TRUE(run_loop());
  EXPECT_EQ(stop_flag, 1);
  EXPECT_EQ(signals_blocked, 0);
  EXPECT_FALSE(alarm_blocked_now());

  const std::string text = log.text();
  const std::string echo = param_banner + params + "\n";
  if (!tracing) {
    EXPECT_EQ(text, echo);
    return;
  }
  // Each expected run of lines, in the order of the turns.
  const std::string runs[] = {
      recv_banner + params + "\n",
      "Update server parameters.\n" + echo,
      "End recv:---------------------------------------------------\nEnd of Recv_msg in (",
      recv_banner + player_param + "\n",
      "This type of messages currently skipped.\n",
      recv_banner + "(nonsense 1 2)\n!!! UNKNOWN MESSAGE TYPE !!!\n",
      recv_banner + "(hear 0 referee time_over)\n",
  };
  size_t at = 0;
  for (const auto& run : runs) {
    const size_t found = text.find(run, at);
    ASSERT_NE(found, std::string::npos) << run << "\n--- in ---\n" << text;
    at = found + run.size();
  }
}

TEST_F(RecvTest, FailedReceiveEndsTheLoopWithTheSignalsUnblocked) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const int socket_fd = conn.socket_fd;
  conn.socket_fd = pipe_fds[0];  // recvfrom on it fails at once
  log_capture log;
  Recv_msg();
  conn.socket_fd = socket_fd;
  close(pipe_fds[0]);
  close(pipe_fds[1]);
  EXPECT_EQ(stop_flag, 0);
  EXPECT_EQ(signals_blocked, 0);
  EXPECT_FALSE(alarm_blocked_now());
  const std::string text = log.text();
  if (tracing)
    EXPECT_NE(text.find("Error return from receive_message.\n"), std::string::npos) << text;
  else
    EXPECT_EQ(text, "");
}

}  // namespace
