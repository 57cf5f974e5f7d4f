// The reader of compiled script text: nested sections between two-letter markers.
#include <climits>

#include "ai/CScript.h"
#include "framework/core/Log.h"
#include "framework/core/TextHelpers.h"
#include "framework/resources/CResource.h"
#include "framework/resources/TextResource.h"

namespace {

constexpr std::string_view kScript = "SC\n", kBlock = "CR\n", kCondition = "CO\n", kTrigger = "TR\n",
                           kResponseSet = "RS\n", kResponse = "RE\n", kAction = "AC\n", kObject = "OB\n",
                           kQuote = "\"";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// One decimal number at the front of the text after white space, with an
// optional sign, consumed. Out-of-range values saturate at the 32-bit ends
// (the narrower fields then keep their low bits). False, text unchanged,
// when no digit follows.
bool ScanInt(std::string_view& text, int32_t& out) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    if (value <= int64_t(INT32_MAX) + 1) value = value * 10 + (text[i] - '0');
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  out = int32_t(value);
  text.remove_prefix(i);
  return true;
}

// Reads up to `count` numbers in order, stopping at the first that is
// missing (the rest keep their values).
template <size_t N>
void ScanInts(std::string_view text, int32_t (&out)[N]) {
  for (size_t k = 0; k < N; ++k)
    if (!ScanInt(text, out[k])) return;
}

// The leading decimal number of a text, 0 without digits.
int32_t LeadingInt(std::string_view text) {
  int32_t v = 0;
  return ScanInt(text, v) ? v : 0;
}

CString Text(std::string_view v) { return CString(v.data(), int(v.size())); }

// Walks a run of sections of one marker. A section whose closing marker
// is missing is read once as the run's last: the text is not consumed, so
// going on would read it again for ever.
// The first marker of the script being read whose closing one is missing,
// for its one log line.
std::string_view g_unclosed;

template <typename Read>
void ForEachSection(std::string_view text, std::string_view marker, Read read) {
  for (;;) {
    bool closed = false;
    std::string_view section = vortan::TakeBetween(text, marker, &closed);
    if (section.empty()) return;
    if (!closed && g_unclosed.empty()) g_unclosed = marker;
    read(section);
    if (!closed) return;
  }
}

}  // namespace

void CScriptObjectSpec::ReadCompiled(std::string_view text) {
  int32_t n[12] = {};
  ScanInts(text, n);
  m_EnemyAlly = uint8_t(n[0]);
  m_General = uint8_t(n[1]);
  m_Race = uint8_t(n[2]);
  m_Class = uint8_t(n[3]);
  m_Specifics = uint8_t(n[4]);
  m_Gender = uint8_t(n[5]);
  m_Alignment = uint8_t(n[6]);
  for (int i = 0; i < 5; ++i) m_Identifiers[i] = uint8_t(n[7 + i]);
  std::string_view name = vortan::TakeBetween(text, kQuote);
  if (!name.empty()) m_name = Text(name);
  m_Instance = -1;
}

void CScriptTrigger::ReadCompiled(std::string_view text) {
  int32_t n[5] = {int32_t(int16_t(m_id)), m_param1, m_flags, m_param2, m_param3};
  ScanInts(vortan::TakeBefore(text, kObject, false), n);
  m_id = uint16_t(n[0]);
  m_param1 = n[1];
  m_flags = n[2];
  m_param2 = n[3];
  m_param3 = n[4];
  m_string1 = Text(vortan::TakeBetween(text, kQuote));
  m_string2 = Text(vortan::TakeBetween(text, kQuote));
  m_object.ReadCompiled(vortan::TakeBetween(text, kObject));
}

void CScriptAction::ReadCompiled(std::string_view text, const CString& source) {
  m_id = uint16_t(LeadingInt(vortan::TakeBefore(text, kObject, false)));
  m_actor.ReadCompiled(vortan::TakeBetween(text, kObject));
  m_target.ReadCompiled(vortan::TakeBetween(text, kObject));
  m_target2.ReadCompiled(vortan::TakeBetween(text, kObject));
  int32_t n[5] = {m_number1, m_point.x, m_point.y, m_number2, m_number3};
  ScanInts(text, n);
  m_number1 = n[0];
  m_point = CPoint(n[1], n[2]);
  m_number2 = n[3];
  m_number3 = n[4];
  m_string1 = Text(vortan::TakeBetween(text, kQuote));
  m_string2 = Text(vortan::TakeBetween(text, kQuote));
  m_source = source;
}

void CScriptResponse::ReadCompiled(std::string_view text, const CString& source) {
  m_weight = int16_t(LeadingInt(vortan::TakeBefore(text, kAction, false)));
  ForEachSection(text, kAction, [&](std::string_view section) {
    auto* action = new CScriptAction;
    action->ReadCompiled(section, source);
    m_actions.push_back(action);
  });
}

void CScriptResponseSet::ReadCompiled(std::string_view text, const CString& source) {
  // Each response read is kept as it stands: a copy of it would hold the
  // same weight and actions, with its numbers still 0xFFFF.
  ForEachSection(text, kResponse, [&](std::string_view section) {
    auto* response = new CScriptResponse;
    response->ReadCompiled(section, source);
    m_totalWeight += response->m_weight;
    m_responses.push_back(response);
  });
}

void CScriptCondition::ReadCompiled(std::string_view text) {
  ForEachSection(text, kTrigger, [&](std::string_view section) {
    auto* trigger = new CScriptTrigger;
    trigger->ReadCompiled(section);
    m_triggers.push_back(trigger);
  });
}

void CScriptBlock::ReadCompiled(std::string_view text, const CString& source) {
  m_condition.ReadCompiled(vortan::TakeBetween(text, kCondition));
  m_responseSet.ReadCompiled(vortan::TakeBetween(text, kResponseSet), source);
}

void CScript::ReadText(std::string_view text, const CString& name) {
  Clear();
  const char* label = name.IsEmpty() ? "(unnamed)" : static_cast<const char*>(name);
  if (text.find(kScript) == std::string_view::npos) {
    vortan::LogWarn("Compiled script %s: no \"SC\" section; the script has no blocks", label);
    return;
  }
  bool closed = false;
  std::string_view script = vortan::TakeBetween(text, kScript, &closed);
  g_unclosed = closed ? std::string_view() : kScript;
  ForEachSection(script, kBlock, [&](std::string_view section) {
    auto* block = new CScriptBlock;
    block->ReadCompiled(section, name);
    m_caConditionResponses.push_back(block);
  });
  if (!g_unclosed.empty()) {
    vortan::LogWarn("Compiled script %s: a \"%.2s\" section has no closing marker; it is read up to the text's end",
                    label, g_unclosed.data());
  }
  g_unclosed = {};
}

void CScript::Read(const CResRef& name, bool preferAlternate) {
  Clear();
  CResource* resource = nullptr;
  if (preferAlternate) resource = dimmFindResource(name, kAlternateType, false);
  if (resource == nullptr) resource = dimmFindResource(name, kCompiledType, false);
  if (resource == nullptr) return;
  std::string text;
  if (!vortan::ReadResourceText(resource, text)) {
    vortan::LogWarn("Compiled script %s: its resource cannot be read; the script has no blocks",
                    static_cast<const char*>(name.ToString()));
    return;
  }
  ReadText(text, name.ToString());
}
