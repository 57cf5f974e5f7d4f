// CGameImport: a previous game's party, kept creatures and variables, read from its game file without loading it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "framework/core/CString.h"
#include "framework/core/Containers.h"
#include "game/GameVariables.h"

class CMerGame;

// The character creation screen's importer. Every offset, count and image
// of the file is checked before anything is kept: a file that fails
// leaves the importer empty.
class CGameImport {
 public:
  static constexpr size_t kRecordSize = 352;
  static constexpr size_t kHeaderSize = 180;
  // Reads folder + "/VORTAN.gam" ("home:/" and "install:/" resolved).
  bool ImportPreviousGameVariables(const CString& folder);
  // The same over the file's bytes (the fuzz target's entry).
  bool ReadGameFileBytes(std::span<const uint8_t> file);
  // Sorted names, or null when none qualified (the caller owns the list).
  CStringList* ListPartyNames(bool all) const;
  int32_t CreatePartyMember(int32_t index);
  int32_t CreatePartyMemberByName(const CString& name);
  int32_t CreateNonPartyCreature(int32_t index);
  void ImportVariables(CMerGame& game, bool applyDeaths);
  // Builds party member `index`, marks it imported and adds it to the
  // game's party: its ID, or -1. A member the party cannot take is deleted.
  int32_t JoinPartyMember(CMerGame& game, int32_t index);
  // The party's gold grows by the save's, the save's reputation (kept times
  // ten) is set clamped, and a named campaign learns that its party came
  // from an import ("<campaign>_fromimport").
  void ApplyPartyTotals(CMerGame& game) const;
  void Clear();

  uint8_t m_bDeadFlag = 0;
  uint8_t m_nVersion = 0;
  std::vector<std::vector<uint8_t>> m_partyRecords, m_otherRecords;
  std::vector<std::vector<uint8_t>> m_partyImages, m_otherImages;
  std::vector<CGameVariable> m_variables;
  uint32_t m_nPartyGold = 0;
  int32_t m_nReputation = 0;

 private:
  int32_t Create(const std::vector<uint8_t>& record, const std::vector<uint8_t>& image);
};
