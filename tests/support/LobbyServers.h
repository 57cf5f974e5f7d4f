// The chat service (prosody) and the relay (coturn) of the lobby tests, started by the test inside a network namespace of its own.
#pragma once

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/ProgramRun.h"
#include "support/Progress.h"
#include "support/TempDir.h"

namespace vortan::testing {

// The services listen on the loopback of a namespace that no one else
// uses: a test that needs them runs again as a child of its own under
// `unshare -n` (loopback up). In the parent InPrivateNetwork runs that
// child and answers false after checking its result; in the child it
// answers true. The machine's own services, if any, are never seen there.
inline bool InPrivateNetwork() {
  if (const char* in = std::getenv("VORTAN_LOBBY_NETNS"); in != nullptr && std::string(in) == "1") return true;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string(info->test_suite_name()) + "." + info->name();
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) {
    ADD_FAILURE() << "cannot find the test binary";
    return false;
  }
  exe[n] = '\0';
  const std::string line = "VORTAN_LOBBY_NETNS=1 /usr/bin/unshare -n /bin/sh -c 'ip link set lo up && exec \"$0\" "
                           "--gtest_filter=\"$1\"' '" +
                           std::string(exe) + "' '" + filter + "'";
  const int rc = std::system(line.c_str());
  EXPECT_EQ(rc, 0) << "the test's run in its own network namespace failed";
  return false;
}

// A prosody from a temporary configuration, in the foreground, its data,
// pid file and log in the test's folder: an anonymous host "localhost"
// with the MUC component "conference.localhost", client port 5222 on
// 127.0.0.1 without encryption. Stopped by its pid when this goes.
class ChatService {
 public:
  bool Start() {
    const std::string d = folder_.str();
    std::ofstream cfg(folder_ / "prosody.cfg.lua");
    cfg << "pidfile = \"" << d << "/prosody.pid\"\n"
        << "data_path = \"" << d << "\"\n"
        << "run_as_root = true\n"
        << "interfaces = { \"127.0.0.1\" }\n"
        << "c2s_ports = { 5222 }\n"
        << "s2s_ports = { }\n"
        << "component_ports = { }\n"
        << "http_ports = { }\nhttps_ports = { }\n"
        << "c2s_require_encryption = false\n"
        << "log = { debug = \"" << d << "/prosody.log\", info = \"*console\" }\n"
        << "modules_enabled = { \"saslauth\", \"disco\", \"ping\" }\n"
        << "modules_disabled = { \"s2s\", \"tls\", \"http\", \"admin_telnet\" }\n"
        << "VirtualHost \"localhost\"\n"
        << "  authentication = \"anonymous\"\n"
        << "Component \"conference.localhost\" \"muc\"\n"
        << "  restrict_room_creation = false\n";
    cfg.close();
    ProgramRunOptions o;
    o.program = "/usr/bin/prosody";
    o.home = d;
    o.args = {"--config", folder_ / "prosody.cfg.lua", "-F"};
    if (!run_.Start(o)) return false;
    // Ready once the client port takes connections (its log read meanwhile).
    return WaitUntilProgress([] { return PortOpen(5222); }, 60000, [this](int ms) { ReadLog(ms); });
  }
  static bool PortOpen(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool open = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return open;
  }
  ~ChatService() {
    // Its data lives in the test's folder only: nothing to shut down cleanly.
    run_.Signal(SIGKILL);
    run_.Wait(5000);
  }
  const std::string& log() const { return run_.log(); }
  std::string folder() const { return folder_.str(); }
  // Reads its log for about ms (sleeps once its output has closed).
  void ReadLog(int ms) {
    if (!run_.ReadFor(ms)) usleep(static_cast<useconds_t>(ms) * 1000);
  }

 private:
  TempDir folder_;
  ProgramRun run_;
};

// A coturn relay from its command line alone, with generated credentials.
class RelayService {
 public:
  std::string user = "relay@localhost", password = "relaypw", realm = "vortan.test";
  bool Start() {
    ProgramRunOptions o;
    o.program = "/usr/bin/turnserver";
    o.home = folder_.str();
    o.args = {"-n", "-v", "--listening-ip=127.0.0.1", "--relay-ip=127.0.0.1", "--listening-port=3478", "--lt-cred-mech",
              "--user=" + user + ":" + password, "--realm=" + realm, "--no-tls", "--no-dtls",
              "--allow-loopback-peers", "--no-cli", "--log-file=stdout",
              "--pidfile=" + folder_ / "turnserver.pid", "--db=" + folder_ / "turndb"};
    if (!run_.Start(o)) return false;
    // Ready once its TCP listener takes connections (its log read meanwhile).
    return WaitUntilProgress([] { return ChatService::PortOpen(3478); }, 60000, [this](int ms) {
      if (!run_.ReadFor(ms)) usleep(static_cast<useconds_t>(ms) * 1000);
    });
  }
  ~RelayService() {
    // Its data lives in the test's folder only: nothing to shut down cleanly.
    run_.Signal(SIGKILL);
    run_.Wait(5000);
  }
  const std::string& log() const { return run_.log(); }
  // Whether the relay's output holds `text` within ms of the programs' progress.
  bool Saw(const std::string& text, int ms = 60000) { return run_.WaitForLog(text, ms); }

 private:
  TempDir folder_;
  ProgramRun run_;
};

}  // namespace vortan::testing
