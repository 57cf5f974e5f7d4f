// The script compiler's statement machine, its name look-ups, signature shapes and argument parsers.
#include "ai/ScriptCompiler.h"

#include <algorithm>
#include <cstdio>

#include "ai/ScriptCompilerText.h"
#include "framework/resources/TableResources.h"

namespace vortan {

// Turns script source into condition, response and block records, one normalized line at a time.
// An entry point resets the state, CompileLines counts and cuts the lines, and ParseLine uses
// m_nMode to tell what a line may be. Finished parts move up: m_pResponse into m_pResponseSet,
// then that set with m_pCondition into m_pScript. Names become numbers through three lists loaded
// at construction, and signatures are reduced to shape codes by a table. Problems are added to
// m_sErrors with the current line number and work goes on. Many helpers return views into the
// caller's text, which must outlive them.
std::string NormalizeScriptText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char previous = 0;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // The first slash was already copied when the second arrives, so it is taken back: A//b gives
    // A, and a line that is only a comment gives an empty string.
    if (c == '/' && previous == '/') {
      out.pop_back();  // the first slash of the pair
      return out;
    }
    // Remembers the raw character even when it is dropped below. In "/ /" the blank parts the
    // slashes, so nothing is cut and the result is "//", which ParseLine also passes over.
    previous = c;
    const bool keep = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0x80 ||
                      std::string_view("\"!#()*,-./[]_").find(c) != std::string_view::npos;
    if (keep) out.push_back(c);
  }
  return out;
}

namespace script_text {

void Append(CString& to, std::string_view text) {
  if (text.empty()) return;
  const int length = to.GetLength();
  // Added in 64 bits so that the sum cannot overflow an int before it is compared.
  const int64_t needed = int64_t(length) + int64_t(text.size());
  // The string grows by exactly what is appended; doubling its room keeps a
  // long error or source text linear to build.
  if (needed > to.GetAllocLength()) {
    // With length and room both 100 and 5 characters to add, 105 are needed and 200 are asked for.
    to.GetBuffer(int(std::min<int64_t>(std::max<int64_t>(needed, int64_t(length) * 2), INT32_MAX / 2)));
    // The buffer was fetched only to gain room, so the string's old length is put back.
    to.ReleaseBuffer(length);
  }
  to += CString(text.data(), int(text.size()));
}

// An empty view may carry a null data pointer, so it is not passed to the CString constructor.
CString Make(std::string_view text) { return text.empty() ? CString() : CString(text.data(), int(text.size())); }

// The view points into the CString and holds only until that string is changed or destroyed.
std::string_view View(const CString& text) { return std::string_view(text.GetString(), size_t(text.GetLength())); }

std::string_view Trim(std::string_view text) {
  auto white = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  while (!text.empty() && white(text.front())) text.remove_prefix(1);
  while (!text.empty() && white(text.back())) text.remove_suffix(1);
  return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // Equal sizes are settled first, so the loop can index both texts with one counter.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 32);
    if (y >= 'a' && y <= 'z') y = char(y - 32);
    if (x != y) return false;
  }
  return true;
}

int32_t ParseDecimal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n' ||
                             text[i] == '\v' || text[i] == '\f'))
    ++i;
  bool negative = false;
  // One sign at most is taken: "-5" gives -5, but "+-5" meets no digit and gives 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Held on every digit, so a long run cannot overflow 64 bits. The limit is one above INT32_MAX
    // so that -2147483648 is still exact after the sign is applied; the clamp below brings a
    // positive value down to 2147483647.
    if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;  // held at the end
  }
  if (negative) value = -value;
  return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

std::string_view StringArgument(std::string_view argument) {
  if (argument.empty()) return {};
  argument.remove_prefix(1);  // taken to be the opening quote
  // Without a closing quote find answers npos, and substr then takes the rest of the text.
  return argument.substr(0, argument.find('"'));
}

}  // namespace script_text
}  // namespace vortan

using namespace vortan::script_text;

// ---- construction and the statement machine ----

CScriptCompiler::CScriptCompiler() : m_pScript(std::make_unique<CScript>()) {
  // These three lists are loaded once per compiler, and Reset leaves them in place.
  vortan::LoadIds(m_idsTrigger, CResRef("TRIGGER"), false);
  vortan::LoadIds(m_idsAction, CResRef("ACTION"), false);
  vortan::LoadIds(m_idsObject, CResRef("OBJECT"), false);
}

CScriptCompiler::~CScriptCompiler() = default;

void CScriptCompiler::Reset() {
  m_sErrors.Empty();
  m_nMode = 0;
  m_nLine = 0;
  m_pScript = std::make_unique<CScript>();
  m_pResponseSet.reset();
  m_pCondition.reset();
  m_pResponse.reset();
}

void CScriptCompiler::StartCondition() { m_pCondition = std::make_unique<CScriptCondition>(); }

void CScriptCompiler::StartResponseSet() { m_pResponseSet = std::make_unique<CScriptResponseSet>(); }

void CScriptCompiler::StartResponse(uint16_t weight) {
  // A new response closes the one before it by adding it to the set. Without a set, as in
  // CompileActionText, nothing is added and the old response is simply replaced.
  if (m_pResponse && m_pResponseSet) m_pResponseSet->AddResponse(*m_pResponse);
  m_pResponse = std::make_unique<CScriptResponse>();
  m_pResponse->m_weight = int16_t(weight);
}

void CScriptCompiler::EndBlock() {
  // After CompileActionText there is neither condition nor set, so an END line leaves m_pResponse
  // in place for the caller.
  if (!m_pCondition || !m_pResponseSet) return;
  // The last response has no later RESPONSE line to close it, so it joins the set here, before the
  // block is added.
  if (m_pResponse) {
    m_pResponseSet->AddResponse(*m_pResponse);
    m_pResponse.reset();
  }
  m_pScript->AddBlock(*m_pCondition, *m_pResponseSet);
}

void CScriptCompiler::ReportError(std::string_view message) {
  // The fixed text, at most 11 characters of number, the line feed and the closing zero fit in 32.
  char line[32];
  std::snprintf(line, sizeof line, " Line Number:%ld\n", long(m_nLine));
  Append(m_sErrors, message);
  Append(m_sErrors, line);
}

void CScriptCompiler::CompileLines(std::string_view text) {
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    // A last line without a line feed is still compiled, and a line feed at the very end adds no
    // extra empty line. A carriage return stays in the line and is dropped by normalizing.
    text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
    // Raised before parsing, so errors count lines from 1.
    ++m_nLine;
    ParseLine(line);
  }
}

void CScriptCompiler::CompileTriggerText(std::string_view text) {
  Reset();
  // Stands in for an IF line: with mode 1 set, plain statements go to ParseTrigger.
  StartCondition();
  m_nMode = 1;
  m_nLine = 0;
  CompileLines(text);
}

void CScriptCompiler::CompileActionText(std::string_view text) {
  Reset();
  m_nLine = 0;
  m_nMode = 2;
  // Stands in for THEN and a RESPONSE line of weight 100, so that actions have a response to join.
  // No response set is made.
  StartResponse(100);
  CompileLines(text);
}

void CScriptCompiler::CompileScriptText(std::string_view text) {
  Reset();
  CompileLines(text);
}

// Returns the mode after the line: 0 outside a block, 1 after IF, 2 after THEN, -1 after a
// misplaced THEN. Keywords are compared after blanks are removed but with case kept, so "RESPONSE
// #50" matches and "if" does not.
int16_t CScriptCompiler::ParseLine(std::string_view rawLine) {
  const std::string normalized = vortan::NormalizeScriptText(rawLine);
  const std::string_view line = normalized;
  if (line == "IF") {
    if (m_nMode == 0) {
      StartCondition();
      m_nMode = 1;
    } else {
      // The mode is left alone, so the condition already open goes on collecting triggers.
      ReportError("Can not nest IF statements. Check for missing END.");
    }
  } else if (line == "THEN") {
    if (m_nMode == 1) {
      StartResponseSet();
      m_nMode = 2;
    } else {
      ReportError("Misplaced THEN.");
      // No line leads out of -1. Until the next Reset, keywords are reported as misplaced or
      // nested and other statements as being in an unknown mode.
      m_nMode = -1;
    }
  } else if (TextBefore(line, '#') == "RESPONSE") {
    // The empty list name makes the weight a plain decimal number: RESPONSE#50 gives 50, and no
    // digits give 0.
    if (m_nMode == 2)
      StartResponse(uint16_t(ParseIdsValue(TextAfter(line, '#'), {})));
    else
      ReportError("Misplaced RESPONSE.");
  } else if (line == "END") {
    if (m_nMode == 2) {
      EndBlock();
      m_nMode = 0;
    } else {
      ReportError("Misplaced END.");
    }
  } else if (line == "//" || line.empty()) {
    // nothing: a comment or an empty line still counts as a line
  } else if (m_nMode == 0) {
    ReportError("Statement out side of IF END.");
  } else if (m_nMode == 1) {
    ParseTrigger(line);
  } else if (m_nMode == 2) {
    // A statement after THEN before any RESPONSE line has no response to
    // join: it is reported rather than dropped unseen.
    if (m_pResponse)
      m_pResponse->AddAction(ParseAction(line));
    else
      ReportError("Statement out side of RESPONSE.");
  } else {
    ReportError("Unknown Mode");
    m_nMode = -1;
  }
  return m_nMode;
}

// ---- look-ups ----

std::string_view CScriptCompiler::TextBefore(std::string_view text, char c) { return text.substr(0, text.find(c)); }

// Without the character this answers empty, whereas TextBefore answers the whole text. Callers
// lean on that difference to notice the end of a list.
std::string_view CScriptCompiler::TextAfter(std::string_view text, char c) {
  const size_t at = text.find(c);
  return at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
}

// An entry's name is its text before the first "(", trimmed: the
// signature is not part of what a script writes.
const CIdsEntry* CScriptCompiler::FindByName(const CIdsList& list, std::string_view name) {
  const std::string_view key = Trim(name);
  // The entry found still belongs to the list, so the pointer must not outlive it.
  for (const auto& entry : list.GetEntries()) {
    const std::string_view entryName = Trim(TextBefore(View(entry->m_line), '('));
    if (EqualsNoCase(entryName, key)) return entry.get();
  }
  return nullptr;
}

void CScriptCompiler::ReportNotFound(const char* kind, std::string_view name) {
  std::string message(kind);
  message.append(name);
  message.append(" Not found.  Check for proper brackets.");
  ReportError(message);
}

int16_t CScriptCompiler::GetActionId(std::string_view name) {
  if (const CIdsEntry* e = FindByName(m_idsAction, name)) return int16_t(e->m_id);
  ReportNotFound("Action:", name);
  return -1;
}

int16_t CScriptCompiler::GetTriggerId(std::string_view name) {
  if (const CIdsEntry* e = FindByName(m_idsTrigger, name)) return int16_t(e->m_id);
  ReportNotFound("Trigger:", name);
  return -1;
}

uint8_t CScriptCompiler::GetObjectFunctionId(std::string_view name) {
  if (const CIdsEntry* e = FindByName(m_idsObject, name)) return uint8_t(e->m_id);
  ReportNotFound("Special Case:", name);
  // As 255 is not zero, an unknown function still takes up an identifier slot in
  // ParseNestedObject.
  return 255;
}

// Gives the whole line, signature included. An unknown name gives an empty string and, unlike the
// id look-ups, no error.
CString CScriptCompiler::GetIdsEntryText(const CIdsList& list, std::string_view name) const {
  const CIdsEntry* e = FindByName(list, name);
  return e ? e->m_line : CString();
}

// ---- signatures ----

std::string_view CScriptCompiler::GetParameter(std::string_view signature, int n) {
  std::string_view rest = Trim(TextAfter(signature, '('));
  if (rest.empty()) return {};
  // The last character is dropped unseen, which is why the text is trimmed first: a trailing blank
  // would otherwise be taken for the bracket.
  rest.remove_suffix(1);  // the closing bracket
  std::string_view field;
  // Parameters count from 1: in Name(O:Object*,I:Time*) number 2 is I:Time*. Past the last one the
  // field comes out empty, which is how ClassifySignature finds the end.
  for (int i = 0; i < n; ++i) {
    field = TextBefore(rest, ',');
    rest = TextAfter(rest, ',');
  }
  return Trim(field);
}

std::string_view CScriptCompiler::GetParameterType(std::string_view parameter) { return TextBefore(parameter, ':'); }

std::string_view CScriptCompiler::GetIdsListName(std::string_view parameter) { return TextAfter(parameter, '*'); }

// Both names must match up to and including the star, so a list name after it already breaks the
// pair.
bool CScriptCompiler::IsNotNameAreaPair(std::string_view signature) {
  return !(EqualsNoCase(TextAfter(GetParameter(signature, 1), ':'), "name*") &&
           EqualsNoCase(TextAfter(GetParameter(signature, 2), ':'), "area*"));
}

namespace {

// The table of shapes: the parameter types in order, the shape code and its
// parameter count. Rows marked pair or not-pair also ask for (or against)
// the name/area names of the first two parameters.
struct ShapeRow {
  const char* types;
  uint16_t code;
  int32_t count;
  int pair = 0;  // 0 either, 1 must be a pair, -1 must not
};

// SSI, SSII and SSIII each have a pair row and a not-pair row, so one of the two fits either way.
// The rows also steer how far ClassifySignature reads, so a new longer row changes where it stops
// for its prefixes.
constexpr ShapeRow kShapes[] = {
    {"P", 1, 1},        {"PI", 2, 2},       {"PII", 32, 3},      {"OIO", 3, 3},     {"O", 4, 1},
    {"I", 6, 1},        {"OP", 7, 2},       {"OO", 8, 2},        {"OI", 9, 2},      {"OA", 10, -1},
    {"S", 11, 1},       {"SI", 12, 2},      {"SSI", 13, 3, 1},   {"II", 14, 2},     {"SO", 15, 2},
    {"SP", 16, 2},      {"SPI", 17, 3},     {"SS", 18, 2},       {"OII", 19, 3},    {"SII", 20, 3},
    {"SIII", 21, 4},    {"SOI", 22, 3},     {"SOII", 23, 4},     {"SOIII", 24, 5},  {"SSPI", 25, 4},
    {"SSP", 26, 3},     {"SOP", 27, 3},     {"SSO", 28, 3},      {"SSSO", 29, 4},   {"SSS", 30, 3},
    {"OIII", 31, 4},    {"SSII", 33, 4, 1}, {"SSI", 34, 3, -1},  {"SSII", 35, 4, -1}, {"III", 36, 3},
    {"SSIII", 37, 5, 1}, {"OS", 39, 2},     {"SSIII", 40, 5, -1}, {"SSSS", 41, 5},
};

bool IsPrefixOfSomeRow(const std::string& types) {
  // A row equal to the types counts as well, so a complete shape passes this test.
  for (const ShapeRow& r : kShapes)
    if (std::string_view(r.types).substr(0, types.size()) == types) return true;
  return false;
}

bool HasLongerRow(const std::string& types) {
  // Only strictly longer rows count; false means that no further parameter could lead to another
  // row.
  for (const ShapeRow& r : kShapes)
    if (std::string_view(r.types).size() > types.size() && std::string_view(r.types).substr(0, types.size()) == types)
      return true;
  return false;
}

const ShapeRow* RowFor(const std::string& types, bool pair) {
  for (const ShapeRow& r : kShapes)
    if (types == r.types && (r.pair == 0 || (r.pair == 1) == pair)) return &r;
  return nullptr;
}

}  // namespace

uint16_t CScriptCompiler::ClassifySignature(std::string_view entry, int32_t& count) {
  // Stays 0 both for a signature without parameters, shape 5, and for an unknown one.
  count = 0;
  const std::string_view p1 = GetParameter(entry, 1);
  if (p1.empty()) return 5;
  const bool pair = !IsNotNameAreaPair(entry);
  std::string types;
  for (int k = 1;; ++k) {
    const std::string_view pk = k == 1 ? p1 : GetParameter(entry, k);
    if (pk.empty()) break;  // the signature ends here
    const std::string_view type = GetParameterType(pk);
    if (type.size() != 1) return kShapeUnknown;
    types.push_back(type[0]);
    if (!IsPrefixOfSomeRow(types)) return kShapeUnknown;
    if (!HasLongerRow(types)) break;  // later parameters are not examined
  }
  const ShapeRow* row = RowFor(types, pair);
  if (!row) return kShapeUnknown;
  count = row->count;
  return row->code;
}

// ---- arguments ----

int32_t CScriptCompiler::ParseIdsValue(std::string_view text, std::string_view listName) {
  if (!listName.empty()) {
    // Loaded anew for every value and released after: nothing is cached.
    CIdsList list;
    vortan::LoadIds(list, CResRef(std::string(listName).c_str()), false);
    // The list is searched first, so an entry's name wins over reading the same text as a number.
    if (const CIdsEntry* e = FindByName(list, text)) return e->m_id;
  }
  // Plain numbers end up here, and so do names the list lacks: a word without leading digits
  // becomes 0 with no error.
  return ParseDecimal(text);
}

CPoint CScriptCompiler::ParsePoint(std::string_view text) {
  auto illegal = [this] {
    ReportError("Illegal Point.  Proper format: [X.Y]");
    return CPoint(0, 0);
  };
  if (text.empty()) return illegal();
  text.remove_prefix(1);
  if (text.empty()) return illegal();
  const std::string_view xText = TextBefore(text, '.');
  if (xText.empty()) return illegal();
  std::string_view rest = TextAfter(text, '.');
  if (rest.empty()) return illegal();
  // The last character is taken to be the closing bracket: [120.340] leaves 120 and 340.
  rest.remove_suffix(1);
  if (rest.empty()) return illegal();
  // Each coordinate keeps its low 16 bits as a signed value, so 70000 becomes 4464.
  return CPoint(int16_t(uint16_t(uint32_t(ParseDecimal(xText)))), int16_t(uint16_t(uint32_t(ParseDecimal(rest)))));
}

CScriptObjectSpec CScriptCompiler::ParseObject(std::string_view text) {
  // Tested before the counter is raised, so this early return has nothing to undo.
  if (m_nObjectDepth >= kMaxNesting) {
    ReportError("Too many nested functions.");
    return CScriptObjectSpec::ANYONE;
  }
  ++m_nObjectDepth;
  CScriptObjectSpec result = CScriptObjectSpec::ANYONE;
  // The form is told by the first character, then by the last: a quote means a name, an opening
  // square bracket a list of fields, a closing round bracket a nested function, and the rest a
  // bare function name. Empty text stands for Myself.
  if (text.empty()) {
    result = ParseObjectFunction("Myself");
  } else if (text.front() == '"') {
    result.m_name = Make(StringArgument(text));
  } else if (text.front() == '[') {
    result = ParseObjectList(text);
  } else if (text.back() == ')') {
    result = ParseNestedObject(text);
  } else {
    result = ParseObjectFunction(text);
  }
  // The branches above all come through here; one that returned early would leave the depth raised
  // for later objects.
  --m_nObjectDepth;
  return result;
}

CScriptObjectSpec CScriptCompiler::ParseObjectList(std::string_view text) {
  // The order must match the fields array below, since one position indexes both.
  static const char* const kLists[7] = {"EA", "GENERAL", "RACE", "CLASS", "SPECIFIC", "GENDER", "ALIGN"};
  CScriptObjectSpec result = CScriptObjectSpec::ANYONE;
  uint8_t* fields[7] = {&result.m_EnemyAlly, &result.m_General, &result.m_Race,     &result.m_Class,
                        &result.m_Specifics, &result.m_Gender,  &result.m_Alignment};
  std::string_view rest = text.substr(1);
  // Past the seventh field the record has nowhere to keep a value: later
  // fields are ignored without a report.
  for (int position = 0; position < 7; ++position) {
    // Fields are filled from the left: [2.0.3] sets m_EnemyAlly to 2, m_General to 0 and m_Race to
    // 3, and the others keep their values from ANYONE.
    std::string_view field = TextBefore(rest, '.');
    bool ends = false;
    if (!field.empty() && field.back() == ']') {
      field.remove_suffix(1);
      ends = true;
    }
    *fields[position] = uint8_t(uint32_t(ParseIdsValue(field, kLists[position])));
    // Text without a closing bracket ends the loop too, once nothing is left after the last dot.
    rest = TextAfter(rest, '.');
    if (ends || rest.empty()) break;
  }
  return result;
}

CScriptObjectSpec CScriptCompiler::ParseObjectFunction(std::string_view name) {
  CScriptObjectSpec result = CScriptObjectSpec::ANYONE;
  // Only the first slot is set; functions wrapped around this one take later slots.
  result.m_Identifiers[0] = GetObjectFunctionId(name);
  return result;
}

CScriptObjectSpec CScriptCompiler::ParseNestedObject(std::string_view text) {
  const std::string_view function = TextBefore(text, '(');
  std::string_view inner = TextAfter(text, '(');
  if (!inner.empty()) inner.remove_suffix(1);
  // The inside is parsed first, so identifiers run from the innermost function outwards: with free
  // slots, A(B(C)) stores C, B, A. A() has an empty inside, which gives Myself and then A.
  CScriptObjectSpec result = ParseObject(inner);
  const uint8_t id = GetObjectFunctionId(function);
  for (uint8_t& slot : result.m_Identifiers) {
    if (slot == 0) {
      slot = id;
      return result;
    }
  }
  // With no slot free, the inner functions are kept and this outer one is left out of the result.
  ReportError("Too many nested functions.");
  return result;
}
