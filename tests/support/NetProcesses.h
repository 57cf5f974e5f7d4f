// Starts several processes of a network test in one network namespace of their own, each with its own HOME, under a watchdog.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/ProgramRun.h"
#include "support/Progress.h"
#include "support/TempDir.h"

namespace vortan::testing {

// The processes share one new network namespace, held by a process of its
// own (`unshare -n`, loopback up) and joined with `nsenter --net`, so that
// their traffic stays on a loopback nobody else uses. In the fault mode
// (OpenLinked) each process gets a namespace of its own instead: the
// first one's holds a hub (vde_switch) with a tap device, each other one a
// wirefilter between the hub and a tap device of its own, which loses and
// delays packets each way; process i has the address 10.77.0.(i + 1). A
// watchdog kills every child once the time given to Open has passed; the
// destructor kills what still runs. The hub and filters also end by
// themselves a little after the watchdog's time.
class NetProcesses {
 public:
  // Why this machine cannot make network namespaces, or empty when it can.
  static std::string Refusal() {
    if (access("/usr/bin/unshare", X_OK) != 0) return "no /usr/bin/unshare";
    if (access("/usr/bin/nsenter", X_OK) != 0) return "no /usr/bin/nsenter";
    const int rc = std::system("/usr/bin/unshare -n sh -c 'ip link set lo up' >/dev/null 2>&1");
    if (rc != 0) return "unshare -n refused (exit " + std::to_string(rc) + "): no network namespaces here";
    return "";
  }

  ~NetProcesses() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_wake.notify_all();
    if (m_watchdog.joinable()) m_watchdog.join();
    for (auto& run : m_runs) run->Signal(SIGKILL);
    for (auto& run : m_runs) run->Wait(5000);
    for (const std::string& file : m_groupFiles) {
      std::ifstream in(file);
      pid_t group = 0;
      if (in >> group && group > 1) kill(-group, SIGKILL);
    }
    for (auto& holder : m_holders) {
      holder->Signal(SIGKILL);
      holder->Wait(5000);
    }
  }

  // Why the fault mode cannot run here, or empty when it can.
  static std::string LinkRefusal() {
    std::string refusal = Refusal();
    if (!refusal.empty()) return refusal;
    if (access("/dev/net/tun", R_OK | W_OK) != 0) return "no usable /dev/net/tun";
    if (access("/usr/bin/vde_switch", X_OK) != 0 || access("/usr/bin/wirefilter", X_OK) != 0)
      return "no vde_switch or wirefilter (vde2)";
    return "";
  }

  // Makes the namespace and arms the watchdog; false when the namespace
  // could not be made.
  bool Open(int watchdogMs) {
    if (!AddNamespace(watchdogMs)) return false;
    Arm(watchdogMs);
    return true;
  }

  bool OpenLinked(int processes, int lossPercent, int delayMs, int watchdogMs) {
    const int lasts = watchdogMs / 1000 + 15;
    for (int i = 0; i < processes; ++i)
      if (!AddNamespace(watchdogMs)) return false;
    const std::string hub = m_links.str() + "/hub";
    // The hub reads its console from a pipe that ends with the sleep.
    if (!Helper(0, "sleep " + std::to_string(lasts) + " | exec vde_switch --hub --tap vt0 --sock " + hub, "hub") ||
        !Address(0))
      return false;
    for (int i = 1; i < processes; ++i) {
      const std::string filter = "sleep " + std::to_string(lasts) + " | exec wirefilter -v " + hub + ":tap://vt" +
                                 std::to_string(i) + " -d " + std::to_string(delayMs) + " -l " +
                                 std::to_string(lossPercent);
      if (!Helper(i, filter, "filter" + std::to_string(i)) || !Address(i)) return false;
    }
    m_linked = true;
    Arm(watchdogMs);
    return true;
  }

 private:
  bool AddNamespace(int watchdogMs) {
    auto holder = std::make_unique<ProgramRun>();
    ProgramRunOptions o;
    o.program = "/usr/bin/unshare";
    o.args = {"-n", "/bin/sh", "-c",
              "ip link set lo up && echo namespace ready && exec sleep " + std::to_string(watchdogMs / 1000 + 15)};
    if (!holder->Start(o) || !holder->WaitForLog("namespace ready", 60000)) return false;
    m_holders.push_back(std::move(holder));
    return true;
  }
  std::string Enter(int ns) const {
    return "/usr/bin/nsenter --net=/proc/" + std::to_string(m_holders[size_t(ns)]->pid()) + "/ns/net ";
  }
  // A helper in namespace ns in a session of its own (its group is killed
  // at the end), its output in the links folder.
  bool Helper(int ns, const std::string& command, const std::string& name) {
    const std::string group = m_links.str() + "/" + name + ".pid";
    m_groupFiles.push_back(group);
    const std::string inner = "echo $$ > " + group + "; " + command;
    std::string quoted = "'";
    for (char c : inner) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    const std::string line = Enter(ns) + "setsid -f sh -c " + quoted + " </dev/null >" + m_links.str() + "/" + name +
                             ".log 2>&1";
    return std::system(line.c_str()) == 0;
  }
  // Waits for namespace ns's tap device, then gives it its address.
  bool Address(int ns) {
    const std::string tap = "vt" + std::to_string(ns);
    if (!WaitUntilProgress([&] { return std::system((Enter(ns) + "ip link show " + tap + " >/dev/null 2>&1").c_str()) == 0; },
                           60000)) {
      std::fprintf(stderr, "no tap device %s in namespace %d\n", tap.c_str(), ns);
      return false;
    }
    const std::string up = Enter(ns) + "sh -c 'ip addr add 10.77.0." + std::to_string(ns + 1) + "/24 dev " + tap +
                           " && ip link set " + tap + " up'";
    return std::system(up.c_str()) == 0;
  }
  void Arm(int watchdogMs) {
    m_watchdog = std::thread([this, watchdogMs] {
      std::unique_lock<std::mutex> lock(m_mutex);
      if (m_wake.wait_for(lock, std::chrono::milliseconds(watchdogMs), [this] { return m_stop; })) return;
      m_fired = true;
      for (pid_t pid : m_pids) kill(pid, SIGKILL);
    });
  }

 public:
  // Starts one more process with a HOME of its own: inside the shared
  // namespace, or in the fault mode inside the next process's namespace.
  ProgramRun* Start(const std::string& program, const std::vector<std::string>& args) {
    const size_t ns = m_linked ? m_runs.size() : 0;
    if (ns >= m_holders.size()) return nullptr;
    auto home = std::make_unique<TempDir>();
    auto run = std::make_unique<ProgramRun>();
    ProgramRunOptions o;
    o.installFolder = home->str();
    o.home = home->str();
    o.program = "/usr/bin/nsenter";
    o.args = {"--net=/proc/" + std::to_string(m_holders[ns]->pid()) + "/ns/net", program};
    o.args.insert(o.args.end(), args.begin(), args.end());
    if (!run->Start(o)) return nullptr;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_pids.push_back(run->pid());
    }
    m_homes.push_back(std::move(home));
    m_runs.push_back(std::move(run));
    return m_runs.back().get();
  }

  // Starts one more run as Start does, from options the caller filled
  // (installation folder, HOME, environment, arguments; an empty program is
  // the program built in this tree): for whole-program runs, whose
  // installation the caller writes first.
  ProgramRun* StartWith(ProgramRunOptions o) {
    const size_t ns = m_linked ? m_runs.size() : 0;
    if (ns >= m_holders.size()) return nullptr;
    o.args.insert(o.args.begin(), o.program.empty() ? ProgramPath() : o.program);
    o.args.insert(o.args.begin(), "--net=/proc/" + std::to_string(m_holders[ns]->pid()) + "/ns/net");
    o.program = "/usr/bin/nsenter";
    auto run = std::make_unique<ProgramRun>();
    if (!run->Start(o)) return nullptr;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_pids.push_back(run->pid());
    }
    m_runs.push_back(std::move(run));
    return m_runs.back().get();
  }

  ProgramRun& operator[](size_t i) { return *m_runs[i]; }
  size_t size() const { return m_runs.size(); }
  // Whether the watchdog had to kill the children.
  bool WatchdogFired() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fired;
  }

 private:
  std::vector<std::unique_ptr<ProgramRun>> m_holders;
  TempDir m_links;  // the hub's socket, the helpers' logs and group files
  std::vector<std::string> m_groupFiles;
  bool m_linked = false;
  std::vector<std::unique_ptr<TempDir>> m_homes;
  std::vector<std::unique_ptr<ProgramRun>> m_runs;
  std::vector<pid_t> m_pids;
  std::thread m_watchdog;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stop = false, m_fired = false;
};

}  // namespace vortan::testing

// Skips the calling test (saying why) where this machine gives no network
// namespaces to the processes.
#define SKIP_WITHOUT_NAMESPACES()                                              \
  do {                                                                         \
    const std::string refusal = ::vortan::testing::NetProcesses::Refusal();    \
    if (!refusal.empty()) {                                                    \
      std::printf("skipped: %s\n", refusal.c_str());                           \
      GTEST_SKIP() << refusal;                                                 \
    }                                                                          \
  } while (0)
