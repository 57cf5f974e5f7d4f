// The crash handler: signal set-up, the raw text dump (signal, sender or address, registers, stack, memory map), the named frames and the crash message.
#include "framework/app/CrashHandler.h"

#include <SDL.h>
#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/app/Startup.h"
#include "framework/core/Log.h"
#include "framework/core/Paths.h"
#include "framework/core/Version.h"

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kMaxDumpNames = 10000;
constexpr size_t kAltStackSize = 256 * 1024;

// ---- state prepared at installation ----

struct Prepared {
  std::string documents;  // empty: no Documents folder
  std::string appFolder;
  std::string crashFolder;
  vortan::StoreMiniDumpWriter miniDump = nullptr;
  bool installed = false;
};

Prepared& State() {
  static Prepared* state = new Prepared;  // never destroyed: a crash may come during exit
  return *state;
}

alignas(16) uint8_t g_altStack[kAltStackSize];
int g_dumpCounter = 0;
volatile sig_atomic_t g_inCrash = 0;
unsigned g_namingSeconds = 10;
// Long enough to read the message; a box nobody closes still ends.
unsigned g_messageSeconds = 300;
CrashMessageHook g_messageHook = nullptr;
// What the alarm's handler needs: the helper to stop and the signal to end by.
volatile sig_atomic_t g_helperPid = 0;
volatile sig_atomic_t g_crashSignal = 0;
pid_t g_crashedPid = 0;

// ---- async-signal-safe output ----

// A fixed buffer flushed to a descriptor; no allocation, no stdio.
class Out {
 public:
  explicit Out(int fd) : fd_(fd) {}
  ~Out() { Flush(); }
  Out& Text(const char* text) {
    while (*text) Put(*text++);
    return *this;
  }
  Out& Hex(uintptr_t value) {
    char digits[2 + 2 * sizeof value];
    int n = 0;
    do {
      digits[n++] = "0123456789abcdef"[value & 15];
      value >>= 4;
    } while (value);
    Text("0x");
    while (n) Put(digits[--n]);
    return *this;
  }
  Out& Dec(long value) {
    char digits[24];
    int n = 0;
    bool negative = value < 0;
    unsigned long v = negative ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
      digits[n++] = char('0' + v % 10);
      v /= 10;
    } while (v);
    if (negative) Put('-');
    while (n) Put(digits[--n]);
    return *this;
  }
  void Flush() {
    size_t done = 0;
    while (done < used_) {
      ssize_t w = write(fd_, buf_ + done, used_ - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) break;
      done += size_t(w);
    }
    used_ = 0;
  }

 private:
  void Put(char c) {
    if (used_ == sizeof buf_) Flush();
    buf_[used_++] = c;
  }
  int fd_;
  char buf_[1024];
  size_t used_ = 0;
};

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV (segmentation fault)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    case SIGABRT: return "SIGABRT (abort)";
    default: return "signal";
  }
}

void WriteRegisters(Out& out, const void* machineContext) {
  out.Text("registers:\n");
#if defined(__x86_64__)
  const auto* uc = static_cast<const ucontext_t*>(machineContext);
  if (!uc) return;
  static const struct {
    const char* name;
    int index;
  } kRegs[] = {{"rip", REG_RIP}, {"rsp", REG_RSP}, {"rbp", REG_RBP}, {"rax", REG_RAX}, {"rbx", REG_RBX},
               {"rcx", REG_RCX}, {"rdx", REG_RDX}, {"rsi", REG_RSI}, {"rdi", REG_RDI}, {"r8", REG_R8},
               {"r9", REG_R9},   {"r10", REG_R10}, {"r11", REG_R11}, {"r12", REG_R12}, {"r13", REG_R13},
               {"r14", REG_R14}, {"r15", REG_R15}, {"eflags", REG_EFL}};
  for (const auto& r : kRegs) out.Text("  ").Text(r.name).Text(" ").Hex(uintptr_t(uc->uc_mcontext.gregs[r.index])).Text("\n");
#elif defined(__aarch64__)
  const auto* uc = static_cast<const ucontext_t*>(machineContext);
  if (!uc) return;
  for (int i = 0; i < 31; ++i) out.Text("  x").Dec(i).Text(" ").Hex(uintptr_t(uc->uc_mcontext.regs[i])).Text("\n");
  out.Text("  sp ").Hex(uintptr_t(uc->uc_mcontext.sp)).Text("\n  pc ").Hex(uintptr_t(uc->uc_mcontext.pc)).Text("\n");
#else
  (void)machineContext;
  out.Text("  not recorded on this machine\n");
#endif
}

uintptr_t FaultingPc(const void* machineContext) {
  if (!machineContext) return 0;
#if defined(__x86_64__)
  return uintptr_t(static_cast<const ucontext_t*>(machineContext)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return uintptr_t(static_cast<const ucontext_t*>(machineContext)->uc_mcontext.pc);
#else
  return 0;
#endif
}

void CopyFile(Out& out, int outFd, const char* path) {
  out.Flush();
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0)
    if (write(outFd, buffer, size_t(n)) != n) break;
  close(fd);
}

bool DebuggerAttached() {
  int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[4096];
  ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return false;
  text[n] = '\0';
  const char* tracer = strstr(text, "TracerPid:");
  if (!tracer) return false;
  tracer += 10;
  while (*tracer == ' ' || *tracer == '\t') ++tracer;
  return *tracer != '0';
}

// Yes/No under a debugger; headless runs have nobody to answer and go on to
// the dump. Only a process that a debugger holds gets here with SDL calls.
bool DebuggerWantsCrash() {
  if (!DebuggerAttached() || std::getenv("VORTAN_HEADLESS")) return false;
  const SDL_MessageBoxButtonData buttons[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"}, {0, 0, "No"}};
  SDL_MessageBoxData box = {SDL_MESSAGEBOX_ERROR, nullptr, "Vortan's Reach: Renewal Cut",
                            "An exception has occurred: press Yes to debug, No to create a crash dump.", 2, buttons,
                            nullptr};
  int answer = 0;
  return SDL_ShowMessageBox(&box, &answer) == 0 && answer == 1;
}

// Ends the process by its crash signal: the default action, unblocked.
// Neither this nor its callers are marked as not returning, and the last
// resort is the raw exit call: a sanitizer build prepares every call of a
// function that does not return by reading the thread's stack bounds, which
// allocates.
void EndBySignal(int signal) {
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  raise(signal);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  syscall(SYS_exit_group, 128 + signal);
}

// The alarm ran out while the frames were named or the message was up.
void CrashAlarm(int) {
  // The whole group: the message box may run in a process of its own that
  // the helper started.
  if (g_helperPid > 0) {
    kill(-pid_t(g_helperPid), SIGKILL);
    kill(pid_t(g_helperPid), SIGKILL);
  }
  EndBySignal(g_crashSignal != 0 ? int(g_crashSignal) : SIGABRT);
}

void CrashSignal(int signal, siginfo_t* info, void* machineContext) { CrashHandlerFilter(signal, info, machineContext); }

// ---- naming the frames (after the raw dump, in the helper process) ----

// The function symbols of one mapped object, read from its file: the full
// table when the file has one (local functions, the program's main), else
// the dynamic one. Symbols without a size are left out: they cannot say
// where they end, and naming by the nearest such symbol gives wrong names.
class ObjectSymbols {
 public:
  explicit ObjectSymbols(const char* path) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    if (fstat(fd, &st) == 0 && st.st_size >= off_t(sizeof(Elf64_Ehdr))) {
      size_ = size_t(st.st_size);
      void* map = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
      base_ = map == MAP_FAILED ? nullptr : static_cast<const uint8_t*>(map);
    }
    close(fd);
  }
  ~ObjectSymbols() {
    if (base_) munmap(const_cast<uint8_t*>(base_), size_);
  }
  ObjectSymbols(const ObjectSymbols&) = delete;
  ObjectSymbols& operator=(const ObjectSymbols&) = delete;

  // The name of the function holding `offset` (an address less the load
  // bias) and the distance into it; false when no sized symbol holds it.
  bool Find(uint64_t offset, std::string& name, uint64_t& into) const {
    if (!base_) return false;
    Elf64_Ehdr eh;
    std::memcpy(&eh, base_, sizeof eh);
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
        eh.e_shentsize != sizeof(Elf64_Shdr) || !Inside(eh.e_shoff, uint64_t(eh.e_shnum) * sizeof(Elf64_Shdr)))
      return false;
    for (uint32_t wanted : {uint32_t(SHT_SYMTAB), uint32_t(SHT_DYNSYM)}) {
      for (uint16_t i = 0; i < eh.e_shnum; ++i) {
        Elf64_Shdr sh;
        std::memcpy(&sh, base_ + eh.e_shoff + i * sizeof sh, sizeof sh);
        if (sh.sh_type != wanted || sh.sh_entsize != sizeof(Elf64_Sym) || sh.sh_link >= eh.e_shnum) continue;
        Elf64_Shdr strings;
        std::memcpy(&strings, base_ + eh.e_shoff + sh.sh_link * sizeof strings, sizeof strings);
        if (!Inside(sh.sh_offset, sh.sh_size) || !Inside(strings.sh_offset, strings.sh_size)) continue;
        for (uint64_t k = 0; k < sh.sh_size / sizeof(Elf64_Sym); ++k) {
          Elf64_Sym sym;
          std::memcpy(&sym, base_ + sh.sh_offset + k * sizeof sym, sizeof sym);
          if (ELF64_ST_TYPE(sym.st_info) != STT_FUNC || sym.st_value == 0 || sym.st_size == 0) continue;
          if (offset < sym.st_value || offset - sym.st_value >= sym.st_size || sym.st_name >= strings.sh_size)
            continue;
          const char* text = reinterpret_cast<const char*>(base_ + strings.sh_offset + sym.st_name);
          name.assign(text, strnlen(text, strings.sh_size - sym.st_name));
          into = offset - sym.st_value;
          return true;
        }
      }
    }
    return false;
  }

 private:
  bool Inside(uint64_t off, uint64_t len) const { return off <= size_ && len <= size_ - off; }
  const uint8_t* base_ = nullptr;
  size_t size_ = 0;
};

std::string Demangled(const std::string& name) {
  int status = 0;
  char* text = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
  if (status != 0 || text == nullptr) return name;
  std::string result(text);
  std::free(text);
  return result;
}

// One line per kept frame: address, function (demangled) and offset, and
// the object it lies in with the offset there.
void WriteNamedFrames(int fd, const CrashContext& context) {
  std::string text = "frames:\n";
  for (int i = 0; i < context.frameCount; ++i) {
    uintptr_t pc = uintptr_t(context.frames[i]);
    // Return addresses point after their call; the call names the caller.
    uintptr_t lookup = i == 0 ? pc : pc - 1;
    char head[64];
    std::snprintf(head, sizeof head, "  #%d 0x%lx ", i, static_cast<unsigned long>(pc));
    text += head;
    Dl_info info{};
    link_map* map = nullptr;
    if (dladdr1(reinterpret_cast<void*>(lookup), &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 ||
        map == nullptr) {
      text += "??\n";
      continue;
    }
    // The program itself has no name in the list of loaded objects.
    std::string object = map->l_name != nullptr && map->l_name[0] != '\0' ? map->l_name : "/proc/self/exe";
    uint64_t offset = uint64_t(lookup - uintptr_t(map->l_addr));
    std::string name;
    uint64_t into = 0;
    char where[64];
    if (ObjectSymbols(object.c_str()).Find(offset, name, into)) {
      std::snprintf(where, sizeof where, "+0x%lx", static_cast<unsigned long>(into + (pc - lookup)));
      text += Demangled(name) + where;
    } else {
      text += "??";
    }
    std::snprintf(where, sizeof where, "+0x%lx)\n", static_cast<unsigned long>(offset + (pc - lookup)));
    const char* slash = std::strrchr(object.c_str(), '/');
    text += " (" + std::string(object == "/proc/self/exe" ? "program" : (slash ? slash + 1 : object.c_str())) + where;
  }
  text += "end of report\n";
  size_t done = 0;
  while (done < text.size()) {
    ssize_t w = write(fd, text.data() + done, text.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += size_t(w);
  }
}

void ShowCrashMessage(const CrashContext& context, int code) {
  char text[516];
  if (code == 0) {
    std::snprintf(text, sizeof text,
                  "There was an error. A crash report was saved to:\n\n%.300s\n\nPlease send it to %s with a few words "
                  "on what you were doing.",
                  context.dumpPath, vortan::kCrashSupportAddress);
  } else {
    std::snprintf(text, sizeof text, "There was an error, no info was save.msg (code:0x%X).", unsigned(code));
  }
  if (g_messageHook) {
    g_messageHook("Error", text);
    return;
  }
  // The log line is written directly: the crashed thread may have held the
  // log's lock, and this process is a copy of it, lock included.
  std::string line = std::string("ERROR: Error: ") + text + "\n";
  (void)!write(2, line.data(), line.size());
  const char* headless = std::getenv("VORTAN_HEADLESS");
  if (headless != nullptr && headless[0] != '\0') return;
  // A full-screen window holds the pointer and keyboard (its window grab),
  // and this process holds the crashed one's copy of that grab: the box, a
  // window of its own, would see no click on its button until it goes.
  // Released on the same display connection, the box takes input again;
  // made the window's transient, a window manager keeps it above it.
  SDL_Window* window = SDL_GetGrabbedWindow();
  if (window != nullptr) SDL_SetWindowGrab(window, SDL_FALSE);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", text, window);
}

// The helper's part: names the frames into the dump, says so through the
// pipe (so the alarm can move on to the message's time), shows the message.
[[noreturn]] void RunReportHelper(const CrashContext& context, int code, int doneFd) {
  // The helper never outlives the crashed process (whose alarm may end it).
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != g_crashedPid) _exit(0);
  // A group of its own, so that the alarm also ends what it starts.
  setpgid(0, 0);
  // A fault in here ends the helper, not a second report.
  for (int signal : kSignals) {
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigaction(signal, &fallback, nullptr);
  }
  if (code == 0) {
    int fd = open(context.dumpPath, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd >= 0) {
      WriteNamedFrames(fd, context);
      close(fd);
    }
  }
  char done = 1;
  (void)!write(doneFd, &done, 1);
  close(doneFd);
  ShowCrashMessage(context, code);
  _exit(0);
}

}  // namespace

namespace vortan {
const char* CrashFolder() { return State().crashFolder.c_str(); }
}  // namespace vortan

void SetCrashMiniDumpWriter(vortan::StoreMiniDumpWriter writer) { State().miniDump = writer; }

void SetCrashAlarmSeconds(unsigned namingSeconds, unsigned messageSeconds) {
  g_namingSeconds = namingSeconds > 0 ? namingSeconds : 1;
  g_messageSeconds = messageSeconds > 0 ? messageSeconds : 1;
}

void SetCrashMessageHook(CrashMessageHook hook) { g_messageHook = hook; }

bool InstallCrashHandler() {
  Prepared& s = State();
  s.documents = vortan::DocumentsFolder();
  s.appFolder = s.documents.empty() ? "" : s.documents + "/" + GetApplicationName().GetString();
  s.crashFolder = s.appFolder.empty() ? "" : s.appFolder + "/crash";
  // The first backtrace loads the unwinder, which must not happen at a crash.
  void* warm[2];
  backtrace(warm, 2);
  stack_t stack = {};
  stack.ss_sp = g_altStack;
  stack.ss_size = sizeof g_altStack;
  bool ok = sigaltstack(&stack, nullptr) == 0;
  struct sigaction action = {};
  action.sa_sigaction = CrashSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) ok = sigaction(signal, &action, nullptr) == 0 && ok;
  if (!ok) vortan::LogError("crash handler: cannot install the signal handlers: %s", std::strerror(errno));
  s.installed = true;
  return ok;
}

void CrashHandlerFilter(int signal, siginfo_t* info, void* machineContext) {
  if (!g_inCrash) {
    g_inCrash = 1;
    g_crashSignal = signal;
    if (State().miniDump) State().miniDump(uint32_t(signal), info, 0);
    CrashContext context;
    context.threadId = int32_t(syscall(SYS_gettid));
    context.signal = signal;
    context.info = info;
    context.machineContext = machineContext;
    CrashReportThread(context);
  }
  // The handler was reset on entry: the signal ends the process with its
  // default action.
  EndBySignal(signal);
}

int CrashReportThread(CrashContext& context) {
  if (DebuggerWantsCrash()) return 0;
  int code = WriteCrashDump(context);

  // The rest may hang or fault (a broken heap, a message box nobody
  // closes): it runs in a helper process, and an alarm ends this one by its
  // signal whatever the helper does.
  struct sigaction alarmAction = {};
  alarmAction.sa_handler = CrashAlarm;
  sigemptyset(&alarmAction.sa_mask);
  sigaction(SIGALRM, &alarmAction, nullptr);
  sigset_t alarmSet;
  sigemptyset(&alarmSet);
  sigaddset(&alarmSet, SIGALRM);
  pthread_sigmask(SIG_UNBLOCK, &alarmSet, nullptr);

  int done[2] = {-1, -1};
  if (pipe(done) != 0) return 1;
  alarm(g_namingSeconds);
  g_crashedPid = getpid();
  pid_t helper = fork();
  if (helper == 0) {
    close(done[0]);
    RunReportHelper(context, code, done[1]);
  }
  close(done[1]);
  // Set on both sides of the fork, so the group exists whichever runs first.
  if (helper > 0) setpgid(helper, helper);
  if (helper < 0) {
    close(done[0]);
    alarm(0);
    return 1;
  }
  g_helperPid = helper;
  char byte = 0;
  while (read(done[0], &byte, 1) < 0 && errno == EINTR) {
  }
  close(done[0]);
  alarm(g_messageSeconds);
  int status = 0;
  while (waitpid(helper, &status, 0) < 0 && errno == EINTR) {
  }
  alarm(0);
  g_helperPid = 0;
  return 1;
}

int WriteCrashDump(CrashContext& context) {
  const Prepared& s = State();
  if (s.crashFolder.empty()) return ENOENT;
  if (mkdir(s.appFolder.c_str(), 0755) != 0 && errno != EEXIST) return errno;
  if (mkdir(s.crashFolder.c_str(), 0755) != 0 && errno != EEXIST) return errno;

  // The path is built by hand: snprintf may allocate on some C libraries.
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < kMaxDumpNames; ++tries) {
    char* p = context.dumpPath;
    char* end = context.dumpPath + sizeof context.dumpPath - 64;
    for (const char* c = s.crashFolder.c_str(); *c && p < end; ++c) *p++ = *c;
    const int parts[] = {vortan::kVersionMajor, vortan::kVersionMinor, vortan::kVersionPatch, vortan::kVersionBuild};
    const char* head = "/dump.";
    while (*head) *p++ = *head++;
    for (int part : parts) {
      char digits[12];
      int n = 0;
      unsigned v = unsigned(part);
      do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
      } while (v);
      while (n) *p++ = digits[--n];
      *p++ = '.';
    }
    int number = g_dumpCounter;
    for (int div = 1000; div > 0; div /= 10) *p++ = char('0' + (number / div) % 10);
    for (const char* tail = ".dmp"; *tail;) *p++ = *tail++;
    *p = '\0';
    // Created new and private: a dump holds memory addresses and must never
    // replace an earlier one.
    fd = open(context.dumpPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return errno;
    if (fd < 0) ++g_dumpCounter;
  }
  if (fd < 0) return EEXIST;

  // The stack from the faulting frame on: the frames before it are this
  // handler's own and the signal's return path.
  uintptr_t pc = FaultingPc(context.machineContext);
  void* frames[CrashContext::kMaxFrames + 8];
  int count = backtrace(frames, CrashContext::kMaxFrames + 8);
  int first = 0;
  for (int i = 0; i < count; ++i) {
    if (uintptr_t(frames[i]) == pc) {
      first = i;
      break;
    }
  }
  context.frameCount = 0;
  for (int i = first; i < count && context.frameCount < CrashContext::kMaxFrames; ++i)
    context.frames[context.frameCount++] = frames[i];

  {
    Out out(fd);
    out.Text("crash report, program version ").Dec(vortan::kVersionMajor).Text(".").Dec(vortan::kVersionMinor);
    out.Text(".").Dec(vortan::kVersionPatch).Text(".").Dec(vortan::kVersionBuild).Text("\n");
    int code = context.info ? context.info->si_code : 0;
    out.Text("signal: ").Dec(context.signal).Text(" ").Text(SignalName(context.signal));
    out.Text(", code ").Dec(code).Text("\n");
    // A signal sent by a process (kill, raise, abort) has no faulting
    // address: its sender is what tells the story.
    if (context.info && code <= 0) {
      pid_t sender = context.info->si_pid;
      out.Text("sent by process ").Dec(sender).Text(" (user ").Dec(long(context.info->si_uid)).Text(")");
      if (sender == getpid()) out.Text(", this process");
      out.Text("\n");
    } else {
      out.Text("address: ").Hex(context.info ? uintptr_t(context.info->si_addr) : 0).Text("\n");
    }
    out.Text("thread: ").Dec(context.threadId).Text("\n");
    out.Text("faulting instruction: ").Hex(pc).Text("\n");
    WriteRegisters(out, context.machineContext);
    out.Text("backtrace:\n");
    for (int i = 0; i < context.frameCount; ++i)
      out.Text("  #").Dec(i).Text(" ").Hex(uintptr_t(context.frames[i])).Text("\n");
    out.Text("memory map:\n");
    CopyFile(out, fd, "/proc/self/maps");
    out.Text("end of raw dump\n");
  }
  close(fd);
  return 0;
}
