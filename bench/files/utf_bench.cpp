// UTF-8 to UTF-16 conversion against glibc's iconv (UTF-8 to UTF-16LE) on the same texts.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "framework/core/TextConversion.h"

namespace {

// Texts of the kinds the program converts: paths (short, ASCII), and
// message texts in Western, Cyrillic and East Asian scripts.
std::string Repeat(const std::string& piece, size_t bytes) {
  // Adds whole pieces only, so no multi-byte character is cut and the result can pass the limit:
  // 10-byte pieces with a limit of 25 give 30. The piece must not be empty, or the loop would not
  // end.
  std::string s;
  while (s.size() < bytes) s += piece;
  return s;
}

// The texts are built once, on the first call. The index is not checked and must be 0 to 5, in the
// order of kNames.
const std::string& Text(int kind) {
  static const std::string texts[] = {
      "/home/player/.local/share/Vortan/override/AR0602.ARE",
      Repeat("data/override/spell01.spl save/000000001-Quick-Save/VORTAN.gam ", 65536),
      Repeat("Der Bär läuft über die Brücke; l'élève a déjà mangé. ", 65536),
      Repeat("Заклинание не может быть произнесено здесь. ", 65536),
      Repeat("この呪文はここでは唱えられません。魔法の巻物 ", 65536),
      Repeat("mixed 日本 текст über 😀 and more plain words here ", 65536),
  };
  return texts[kind];
}

const char* kNames[] = {"path", "ascii", "latin", "cyrillic", "cjk", "mixed"};

void Ours(benchmark::State& state) {
  const std::string& text = Text(int(state.range(0)));
  // One unit per input byte is enough: sequences of one to three bytes give one unit, and four
  // bytes give two.
  std::vector<char16_t> out(text.size() + 1);
  for (auto _ : state) {
    ptrdiff_t n = vortan::Utf8ToUtf16Into(text, out.data());
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  state.SetLabel(kNames[state.range(0)]);
}

// The form most callers use: into a new std::u16string, allocation included.
void OursString(benchmark::State& state) {
  const std::string& text = Text(int(state.range(0)));
  for (auto _ : state) {
    // Declared inside the loop, so each pass starts with an empty string and pays for its growth
    // and release.
    std::u16string out;
    bool ok = vortan::Utf8ToUtf16(text, out);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  state.SetLabel(kNames[state.range(0)]);
}

void Iconv(benchmark::State& state) {
  const std::string& text = Text(int(state.range(0)));
  // Sized in bytes here, two for each UTF-16 unit.
  std::vector<char> out(text.size() * 2 + 2);
  iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
  if (cd == iconv_t(-1)) {
    state.SkipWithError("iconv_open failed");
    return;
  }
  for (auto _ : state) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // reset, as a fresh conversion
    // iconv advances both pointers and lowers both counts, so all four are set again on each pass.
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* o = out.data();
    size_t outLeft = out.size();
    size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
    benchmark::DoNotOptimize(rc);
    benchmark::ClobberMemory();
  }
  iconv_close(cd);
  // Counts UTF-8 input bytes, as the other two do, so the rates compare directly.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  state.SetLabel(kNames[state.range(0)]);
}

BENCHMARK(Ours)->DenseRange(0, 5);
BENCHMARK(OursString)->DenseRange(0, 5);
BENCHMARK(Iconv)->DenseRange(0, 5);

}  // namespace
