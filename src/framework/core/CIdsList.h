// CIdsList: the numbers and symbols of an IDS text resource.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "framework/core/CResRef.h"
#include "framework/core/CString.h"

// One line of an IDS list: its number, its symbol and the text after the
// symbol's first '(' (the parameters of a script action or trigger).
struct CIdsEntry {
  int32_t m_id = 0;
  CString m_line;
  CString m_parameters;
};

// An IDS list maps numbers to symbols for the script compiler, the script
// writer and the rule code. Look-ups by number go through a direct index for
// lists with only non-negative numbers below a cap, and through a search in
// file order otherwise; look-ups by name always search in file order.
class CIdsList {
 public:
  // Numbers at or above this never get a direct slot: the index would cost
  // memory in proportion to the largest number in the data.
  static constexpr int32_t kMaxIndexSize = 65536;

  CIdsList();
  virtual ~CIdsList();
  CIdsList(const CIdsList&) = delete;
  CIdsList& operator=(const CIdsList&) = delete;

  // Appends the lines of an IDS text (a resource's text: reading one by
  // name is framework/resources/TableResources.h) to the list.
  void LoadText(std::string_view text, bool withIndex);

  const CIdsEntry* Find(int32_t number) const;
  // The name is trimmed; unless exact, both sides are compared upper-cased.
  const CIdsEntry* Find(const CString& name, bool exact) const;

  const std::vector<std::unique_ptr<CIdsEntry>>& GetEntries() const { return m_entries; }
  bool IsIndexed() const { return m_bIndexed; }

  // The IDS resource last read into the list (empty when none was found).
  CResRef m_cResRef;
  CString m_sUnused;

 private:
  std::vector<std::unique_ptr<CIdsEntry>> m_entries;
  bool m_bIndexed = false;
  std::vector<const CIdsEntry*> m_index;
  int32_t m_nIndexSize = 0;
};
