// CScript: a compiled AI script, as far as the resource-name cache needs it.
#pragma once

#include <vector>

#include "framework/core/CResRef.h"

// One condition-and-response block of a compiled script. The script engine
// gives it its condition part and response set; here it is only something a
// script owns and deletes.
class CAIConditionResponse {
 public:
  virtual ~CAIConditionResponse() = default;
};

// A compiled AI script: its resource name first (the cache finds scripts by
// it), then its blocks in order. The script owns its blocks; Clear deletes
// them and empties the list. Only this much exists until the script engine
// lands: no reading, evaluating or writing yet.
class CScript {
 public:
  CScript() = default;
  explicit CScript(const CResRef& name) : m_cResRef(name) {}
  ~CScript() { Clear(); }
  CScript(const CScript&) = delete;
  CScript& operator=(const CScript&) = delete;

  void Clear();

  CResRef m_cResRef;
  std::vector<CAIConditionResponse*> m_caConditionResponses;
};
