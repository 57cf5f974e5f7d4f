// One-line descriptions of script records, so that tests compare whole records and show what differs.
#pragma once

#include <string>

#include "ai/CScript.h"

namespace vortan::testing {

// Turns script records into text from the inside out: a script's description is assembled from
// those of its triggers and actions, which in turn embed those of their object specifiers. Numbers
// print raw, without IDS names, and strings print unescaped between quotes. Records that differ
// only in a field left out here compare as equal.
inline std::string Describe(const CScriptObjectSpec& o) {
  std::string s = "{";
  const int b[12] = {o.m_EnemyAlly, o.m_General,        o.m_Race,           o.m_Class,
                     o.m_Specifics, o.m_Gender,         o.m_Alignment,      o.m_Identifiers[0],
                     o.m_Identifiers[1], o.m_Identifiers[2], o.m_Identifiers[3], o.m_Identifiers[4]};
  for (int i = 0; i < 12; ++i) s += (i ? " " : "") + std::to_string(b[i]);
  s += " i" + std::to_string(o.m_Instance) + " \"" + std::string(o.m_name.GetString()) + "\"}";
  return s;
}

inline std::string Describe(const CScriptTrigger& t) {
  return "T" + std::to_string(t.m_id) + " p" + std::to_string(t.m_param1) + "," + std::to_string(t.m_param2) + "," +
         std::to_string(t.m_param3) + " f" + std::to_string(t.m_flags) + " " + Describe(t.m_object) + " \"" +
         t.m_string1.GetString() + "\" \"" + t.m_string2.GetString() + "\"";
}

inline std::string Describe(const CScriptAction& a) {
  return "A" + std::to_string(a.m_id) + " actor" + Describe(a.m_actor) + " t" + Describe(a.m_target) + " t2" +
         Describe(a.m_target2) + " n" + std::to_string(a.m_number1) + "," + std::to_string(a.m_number2) + "," +
         std::to_string(a.m_number3) + " [" + std::to_string(a.m_point.x) + "." + std::to_string(a.m_point.y) +
         "] \"" + a.m_string1.GetString() + "\" \"" + a.m_string2.GetString() + "\" f" + std::to_string(a.m_flags);
}

// Blocks, triggers, responses and actions are written in list order, so a reordering shows as a
// difference. The script's resource name and the response numbers are not written.
inline std::string Describe(const CScript& s) {
  std::string out;
  for (const CScriptBlock* b : s.m_caConditionResponses) {
    out += "IF\n";
    for (const CScriptTrigger* t : b->m_condition.m_triggers) out += Describe(*t) + "\n";
    // The stored total is printed beside the single weights, so a total out of step with its
    // responses shows.
    out += "THEN total " + std::to_string(b->m_responseSet.m_totalWeight) + "\n";
    for (const CScriptResponse* r : b->m_responseSet.m_responses) {
      out += "R" + std::to_string(r->m_weight) + "\n";
      for (const CScriptAction* a : r->m_actions) out += Describe(*a) + "\n";
    }
    out += "END\n";
  }
  return out;
}

}  // namespace vortan::testing
