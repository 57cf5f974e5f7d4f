// The crash handler: signal set-up, the text dump (signal, address, registers, backtrace, memory map) and the crash message.
#include "framework/app/CrashHandler.h"

#include <SDL.h>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/app/MessageBox.h"
#include "framework/app/Startup.h"
#include "framework/core/Log.h"
#include "framework/core/Paths.h"
#include "framework/core/Version.h"

// Present only in sanitizer builds, whose symboliser also names functions
// the program's own table leaves out (inlined frames, source lines).
extern "C" void __sanitizer_symbolize_pc(void* pc, const char* format, char* out, size_t size)
    __attribute__((weak));

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kMaxFrames = 64;
constexpr int kMaxDumpNames = 10000;
constexpr size_t kAltStackSize = 256 * 1024;

// ---- state prepared at installation ----

struct Symbol {
  uintptr_t address;
  uintptr_t size;
  uint32_t nameOffset;
};

struct Prepared {
  std::string documents;  // empty: no Documents folder
  std::string appFolder;
  std::string crashFolder;
  std::vector<Symbol> symbols;  // functions of the program, by address
  std::string names;            // their zero-terminated names
  uintptr_t loadBias = 0;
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

int FirstObjectBias(struct dl_phdr_info* info, size_t, void* data) {
  *static_cast<uintptr_t*>(data) = uintptr_t(info->dlpi_addr);
  return 1;  // the first object is the program itself
}

// Reads the function symbols of the program's own file, so that a crash can
// name functions that are not exported.
void LoadProgramSymbols(Prepared& s) {
  dl_iterate_phdr(FirstObjectBias, &s.loadBias);
  int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_size < off_t(sizeof(Elf64_Ehdr))) {
    close(fd);
    return;
  }
  size_t size = size_t(st.st_size);
  void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (map == MAP_FAILED) return;
  const uint8_t* base = static_cast<const uint8_t*>(map);
  auto inside = [size](uint64_t off, uint64_t len) { return off <= size && len <= size - off; };
  Elf64_Ehdr eh;
  std::memcpy(&eh, base, sizeof eh);
  bool elf64 = std::memcmp(eh.e_ident, ELFMAG, SELFMAG) == 0 && eh.e_ident[EI_CLASS] == ELFCLASS64 &&
               eh.e_shentsize == sizeof(Elf64_Shdr) && inside(eh.e_shoff, uint64_t(eh.e_shnum) * sizeof(Elf64_Shdr));
  for (uint16_t i = 0; elf64 && i < eh.e_shnum; ++i) {
    Elf64_Shdr sh;
    std::memcpy(&sh, base + eh.e_shoff + i * sizeof sh, sizeof sh);
    if (sh.sh_type != SHT_SYMTAB || sh.sh_entsize != sizeof(Elf64_Sym) || sh.sh_link >= eh.e_shnum) continue;
    Elf64_Shdr strings;
    std::memcpy(&strings, base + eh.e_shoff + sh.sh_link * sizeof strings, sizeof strings);
    if (!inside(sh.sh_offset, sh.sh_size) || !inside(strings.sh_offset, strings.sh_size)) continue;
    for (uint64_t k = 0; k < sh.sh_size / sizeof(Elf64_Sym); ++k) {
      Elf64_Sym sym;
      std::memcpy(&sym, base + sh.sh_offset + k * sizeof sym, sizeof sym);
      if (ELF64_ST_TYPE(sym.st_info) != STT_FUNC || sym.st_value == 0 || sym.st_name >= strings.sh_size) continue;
      const char* name = reinterpret_cast<const char*>(base + strings.sh_offset + sym.st_name);
      size_t length = strnlen(name, strings.sh_size - sym.st_name);
      s.symbols.push_back({uintptr_t(sym.st_value), uintptr_t(sym.st_size), uint32_t(s.names.size())});
      s.names.append(name, length);
      s.names.push_back('\0');
    }
  }
  munmap(map, size);
  std::sort(s.symbols.begin(), s.symbols.end(), [](const Symbol& a, const Symbol& b) { return a.address < b.address; });
}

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

// name+0xoffset of a program address, or nothing when the program's table
// does not hold it.
void WriteSymbol(Out& out, uintptr_t pc) {
  const Prepared& s = State();
  uintptr_t address = pc - s.loadBias;
  auto it = std::upper_bound(s.symbols.begin(), s.symbols.end(), address,
                             [](uintptr_t a, const Symbol& sym) { return a < sym.address; });
  if (it == s.symbols.begin()) return;
  --it;
  if (it->size != 0 && address - it->address >= it->size) return;
  out.Text(" ").Text(s.names.c_str() + it->nameOffset).Text("+").Hex(address - it->address);
}

void WriteFrame(Out& out, int index, uintptr_t pc) {
  out.Text("  #").Dec(index).Text(" ").Hex(pc);
  WriteSymbol(out, pc);
  if (__sanitizer_symbolize_pc) {
    char text[512];
    // Return addresses point after the call; the symboliser wants the call.
    __sanitizer_symbolize_pc(reinterpret_cast<void*>(index == 0 ? pc : pc - 1), "%F %L", text, sizeof text);
    out.Text("  ").Text(text);
  }
  out.Text("\n");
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
// the dump.
bool DebuggerWantsCrash() {
  if (!DebuggerAttached() || std::getenv("VORTAN_HEADLESS")) return false;
  const SDL_MessageBoxButtonData buttons[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"}, {0, 0, "No"}};
  SDL_MessageBoxData box = {SDL_MESSAGEBOX_ERROR, nullptr, "Vortan's Reach: Renewal Cut",
                            "An exception has occurred: press Yes to debug, No to create a crash dump.", 2, buttons,
                            nullptr};
  int answer = 0;
  return SDL_ShowMessageBox(&box, &answer) == 0 && answer == 1;
}

void CrashSignal(int signal, siginfo_t* info, void* machineContext) { CrashHandlerFilter(signal, info, machineContext); }

}  // namespace

namespace vortan {
const char* CrashFolder() { return State().crashFolder.c_str(); }
}  // namespace vortan

void SetCrashMiniDumpWriter(vortan::StoreMiniDumpWriter writer) { State().miniDump = writer; }

bool InstallCrashHandler() {
  Prepared& s = State();
  s.documents = vortan::DocumentsFolder();
  s.appFolder = s.documents.empty() ? "" : s.documents + "/" + GetApplicationName().GetString();
  s.crashFolder = s.appFolder.empty() ? "" : s.appFolder + "/crash";
  if (!s.installed) LoadProgramSymbols(s);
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
    if (State().miniDump) State().miniDump(uint32_t(signal), info, 0);
    CrashContext context;
    context.threadId = int32_t(syscall(SYS_gettid));
    context.signal = signal;
    context.info = info;
    context.machineContext = machineContext;
    CrashReportThread(context);
  }
  // The handler was reset on entry: the signal, blocked while we run, ends
  // the process with its default action as soon as we return.
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  raise(signal);
}

int CrashReportThread(CrashContext& context) {
  if (DebuggerWantsCrash()) return 0;
  int code = WriteCrashDump(context);
  char text[516];
  if (code == 0) {
    std::snprintf(text, sizeof text,
                  "There was an error. A crash report was saved to:\n\n%.300s\n\nPlease send it to %s with a few words "
                  "on what you were doing.",
                  context.dumpPath, vortan::kCrashSupportAddress);
  } else {
    std::snprintf(text, sizeof text, "There was an error, no info was save.msg (code:0x%X).", unsigned(code));
  }
  vortan::ShowMessageBox("Error", text);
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
    char* end = context.dumpPath + sizeof context.dumpPath - 32;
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

  {
    Out out(fd);
    out.Text("crash report, program version ").Dec(vortan::kVersionMajor).Text(".").Dec(vortan::kVersionMinor);
    out.Text(".").Dec(vortan::kVersionPatch).Text(".").Dec(vortan::kVersionBuild).Text("\n");
    out.Text("signal: ").Dec(context.signal).Text(" ").Text(SignalName(context.signal));
    out.Text(", code ").Dec(context.info ? context.info->si_code : 0).Text("\n");
    out.Text("address: ").Hex(context.info ? uintptr_t(context.info->si_addr) : 0).Text("\n");
    out.Text("thread: ").Dec(context.threadId).Text("\n");
    uintptr_t pc = FaultingPc(context.machineContext);
    out.Text("faulting instruction: ").Hex(pc);
    WriteSymbol(out, pc);
    out.Text("\n");
    WriteRegisters(out, context.machineContext);
    out.Text("backtrace:\n");
    void* frames[kMaxFrames];
    int count = backtrace(frames, kMaxFrames);
    for (int i = 0; i < count; ++i) WriteFrame(out, i, uintptr_t(frames[i]));
    out.Text("shared objects:\n");
    out.Flush();
    backtrace_symbols_fd(frames, count, fd);
    out.Text("memory map:\n");
    CopyFile(out, fd, "/proc/self/maps");
  }
  close(fd);
  return 0;
}
