// The check that every test leaves the process context as it found it: the pieces of the context and the listener comparing them around each test.
#pragma once

#include <string>

namespace vortan::testing {

// Describes one piece of the process context as text (one "key: value" line
// per item); equal texts mean an equal state.
using ContextDescriber = std::string (*)();

// How a piece's texts before and after a test are compared.
enum class ContextRule {
  kEqual,          // any change fails the test
  kSameFirstLine,  // compared only when the first lines (an identity) agree
  kNoneStaysNone,  // a text of "none" must stay so (nothing left open)
  kStrictOnly,     // compared only with VORTAN_CONTEXT_CHECK=strict
};

// Adds a piece to the check. Each subsystem's piece is its own file under
// context/, linked into the test binaries that link that subsystem, where it
// adds itself before main.
//
// The pieces that many existing tests still leave changed (resources they
// registered, the path roots, the virtual screen's size, the draw back end,
// the options' changed flag) are kStrictOnly for now, and a Lua state may be
// closed by a test that wants a fresh one but never left open:
// VORTAN_CONTEXT_CHECK=strict compares every piece exactly, for mending
// those tests; a mended piece becomes kEqual. A helper that registers shared
// fixtures must therefore register them again when an earlier test dropped
// the table, never only once per binary.
void AddContextProbe(const char* name, ContextDescriber describe, ContextRule rule = ContextRule::kEqual);

// Whether a piece whose text went from `before` to `after` fails the test
// under `rule` (and VORTAN_CONTEXT_CHECK).
bool ContextChangeFails(ContextRule rule, const std::string& before, const std::string& after);

// Every piece's text now, "name" headers over their lines.
std::string DescribeProcessContext();

// Text of a pointer, for describers ("null" for null).
std::string PointerText(const void* pointer);

}  // namespace vortan::testing
