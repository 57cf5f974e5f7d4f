// The environment every test binary runs in, set before main so that death
// tests and child processes inherit it. Values already set by the caller win.
#include <dlfcn.h>

#include <cstdlib>

namespace {

struct TestEnvironment {
  TestEnvironment() {
    setenv("VORTAN_HEADLESS", "1", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("VORTAN_FIXTURE_GEN", VORTAN_TEST_FIXTURE_GEN, 0);
    setenv("VORTAN_SOURCE_DIR", VORTAN_TEST_SOURCE_DIR, 0);
    setenv("VORTAN_BINARY_DIR", VORTAN_TEST_BINARY_DIR, 0);
    // No session bus: windows under Xvfb would otherwise open one, and the
    // bus library's allocations read as leaks.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    // The GL driver is unloaded when the last window closes; leaks it made
    // are then reported from an unknown module, which no suppression by
    // library name can match. Keeping the driver's libraries loaded for the
    // life of the process lets tests/lsan.supp name them.
    if (std::getenv("DISPLAY") != nullptr) {
      static const char* const kDriverLibraries[] = {
          "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"};
      for (const char* name : kDriverLibraries) dlopen(name, RTLD_LAZY | RTLD_NODELETE);
    }
  }
};

const TestEnvironment g_environment;

}  // namespace

// The driver's other libraries (the GL dispatch, its loaders) come and go
// with the windows too, and a leak of theirs was once reported from an
// unknown module under full load. In a test binary nothing loaded is ever
// unloaded: the binary's own dlclose stands in front of the C library's.
extern "C" int dlclose(void*) { return 0; }

// The leak checker's record of dynamic thread-local blocks can hold a bogus
// range for a block of the GL driver loaded above; its scan at exit then
// faults inside the checker ("Tracer caught signal 11"), in whichever window
// test the binary's layout happens to expose. Not following __tls_get_addr
// avoids that record. The caller's ASAN_OPTIONS still win.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
