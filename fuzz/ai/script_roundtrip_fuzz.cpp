// Fuzzes the writer against the compiler: records built from the input in the shapes the writer writes are written, compiled and written again, and both texts must be the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../../tests/ai/ScriptIdsFixture.h"
#include "ai/ScriptCompiler.h"
#include "ai/ScriptedObject.h"

namespace {

struct Input {
  const uint8_t* p;
  size_t n;
  // Past the end of the input this answers 0 and leaves p alone, so a record begun on the last
  // byte is still completed: its numbers are 0 and Word(1, 8) gives "a".
  uint8_t Byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  // The first byte is the highest one: 00 00 01 02 reads as 258.
  int32_t Number() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
    return int32_t(v);
  }
  int16_t Short() { return int16_t(uint16_t(Byte() << 8 | Byte())); }
  // A string the statement machine keeps as it is: letters, digits, '_'.
  std::string Word(size_t minimum, size_t maximum) {
    static const char kAlphabet[] = "abcXYZ019_";
    // A length byte is taken only when there is a choice: Word(6, 6) spends none, while Word(1, 8)
    // with a byte of 10 gives 1 + 10 % 8 = 3 characters.
    size_t length = minimum + (maximum > minimum ? Byte() % (maximum - minimum + 1) : 0);
    std::string s;
    for (size_t i = 0; i < length; ++i) s.push_back(kAlphabet[Byte() % 10]);
    return s;
  }
  // Objects that the writer gives back whole: a name or an identity list,
  // under up to four object functions.
  CScriptObjectSpec Object() {
    CScriptObjectSpec o = CScriptObjectSpec::ANYONE;
    // Bit 0 picks name or identity, bits 1-2 the identity row, and the bits from 3 up the function
    // count modulo 5. For example 0x1A takes the row starting with 255 and three functions.
    const uint8_t kind = Byte();
    if (kind & 1) {
      o.m_name = Word(1, 8).c_str();
    } else {
      static const uint8_t kValues[][7] = {
          {2, 0, 0, 0, 0, 0, 0}, {255, 1, 2, 5, 1, 2, 0x11}, {0, 0, 0, 5, 0, 0, 0}, {128, 2, 1, 3, 0, 1, 0}};
      const uint8_t* v = kValues[(kind >> 1) % 4];
      o.m_EnemyAlly = v[0];
      o.m_General = v[1];
      o.m_Race = v[2];
      o.m_Class = v[3];
      o.m_Specifics = v[4];
      o.m_Gender = v[5];
      o.m_Alignment = v[6];
    }
    const int functions = (kind >> 3) % 5;
    // Values run from 1 to 6, so the slots in use are filled from the front with no zero among
    // them.
    for (int i = 0; i < functions; ++i) o.m_Identifiers[i] = uint8_t(1 + Byte() % 6);
    return o;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vortan::testing::InstallScriptIds();
  Input in{data, size};
  CScriptCondition condition;
  CScriptResponse response;
  response.m_weight = in.Short();
  // The input's end is checked only between records, so at most 12 are built and an empty input
  // leaves both the condition and the response empty.
  for (int statements = 0; statements < 12 && in.n > 0; ++statements) {
    static const uint16_t kTriggers[] = {0x4000, 0x4001, 0x4002, 0x4003, 0x400D, 0x400F};
    static const uint16_t kActions[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 20, 21, 33, 34, 35, 36, 37};
    const uint8_t pick = in.Byte();
    if (pick & 1) {
      CScriptTrigger t(kTriggers[(pick >> 1) % 6], in.Object(), in.Number());
      t.m_flags = (pick >> 4) & 1;
      t.m_param2 = in.Number();
      // Six characters of scope and then a name of one to eight, joined in one string without a
      // separator.
      t.m_string1 = (in.Word(6, 6) + in.Word(1, 8)).c_str();
      condition.AddTrigger(t);
    } else {
      CScriptAction a(kActions[(pick >> 1) % 21], in.Object(), in.Number(), in.Number(), in.Number());
      a.m_target2 = in.Object();
      a.m_point = CPoint(in.Short(), in.Short());
      const uint16_t id = a.m_id;
      // These ids get a scope and name like the triggers; the first string of the others may be
      // empty.
      const bool scoped = id == 13 || id == 33 || id == 37;
      a.m_string1 = (scoped ? in.Word(6, 6) + in.Word(1, 8) : in.Word(0, 8)).c_str();
      a.m_string2 = in.Word(0, 8).c_str();
      response.AddAction(a);
    }
  }
  CScriptResponseSet set;
  set.AddResponse(response);
  CScript script;
  script.AddBlock(condition, set);

  CScriptedObject object(CAreaObject::kTypeCreature);
  CScriptCompiler first;
  first.WriteScriptText(script, object);
  const std::string text(first.m_sSourceText.GetString(), size_t(first.m_sSourceText.GetLength()));
  CScriptCompiler compiler;
  compiler.CompileScriptText(text);
  CScriptCompiler second;
  second.WriteScriptText(*compiler.m_pScript, object);
  // Texts are compared, not records, so a field the writer leaves out can differ unnoticed. The
  // error check also catches a complaint that leaves the text unchanged.
  if (text != second.m_sSourceText.GetString() || !compiler.m_sErrors.IsEmpty()) {
    std::fprintf(stderr, "written:\n%s\nerrors:\n%s\nwritten again:\n%s\n", text.c_str(),
                 compiler.m_sErrors.GetString(), second.m_sSourceText.GetString());
    std::abort();
  }
  return 0;
}
