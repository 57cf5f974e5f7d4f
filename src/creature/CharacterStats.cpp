// The party statistics of a creature: kills, party time and favourite spells and weapons.
#include "creature/CharacterStats.h"

#include <algorithm>
#include <cstring>

#include "creature/CreatureRecords.h"
#include "creature/GameSprite.h"

// Keeps a creature's kill totals, party time and most used spells and weapons, and copies them to
// and from the saved record. Party time is a stored total plus the stretch still running: with 500
// stored, a join at 1000 and the clock at 1200, the answer is 700. Start and stop must get times
// from the same clock as this call. Each favourites table has four entries, which CountUse fills
// and FavouriteOf reads.
uint32_t CCharacterStats::GetTimeInParty(uint32_t gameTime) const {
  return m_nTimeInParty + (m_bInParty ? gameTime - m_nJoinTime : 0);
}

void CCharacterStats::StartPartyTime(uint32_t gameTime) {
  // A second start must not move the join time, or the stretch already running would be lost.
  if (m_bInParty) return;
  m_nJoinTime = gameTime;
  m_bInParty = 1;
}

void CCharacterStats::StopPartyTime(uint32_t gameTime) {
  if (!m_bInParty) return;
  // The stretch is added before the flag is cleared; a repeated stop then returns early and cannot
  // count it twice.
  m_nTimeInParty += gameTime - m_nJoinTime;
  m_bInParty = 0;
}

void CCharacterStats::RecordKill(const CGameSprite& victim) {
  uint32_t xp = uint32_t(victim.GetLiveStats().GetStat(43));
  ++m_nChapterKills, ++m_nGameKills;
  m_nChapterKillsXP += xp, m_nGameKillsXP += xp;
  // Only a strictly greater value replaces the best kill, so the first of two equal victims stays.
  if (xp > m_nBestKillXP) {
    m_nBestKillName = int32_t(victim.m_baseStats.U32(CCreatureFileHeader::kLongName));
    m_nBestKillXP = xp;
  }
}

// The count starts at 0 and must be beaten, so unused entries never win, a tie goes to the lower
// index, and a table without uses answers an empty name.
CString CCharacterStats::FavouriteOf(const Favourite (&table)[4]) {
  int best = -1;
  int16_t count = 0;
  for (int i = 0; i < 4; ++i)
    if (table[i].m_count > count) best = i, count = table[i].m_count;
  return best < 0 ? CString("") : table[best].m_resRef;
}

// A known name counts up and stops at kMaxCount. A new name takes over the entry with the lowest
// count and starts at 1: with counts 5, 2, 2, 9 it replaces the second. Entries at kMaxCount are
// never replaced, so when all four are full the new name is dropped.
void CCharacterStats::CountUse(Favourite (&table)[4], const CString& name) {
  int smallest = -1;
  for (int i = 0; i < 4; ++i) {
    if (std::strcmp(table[i].m_resRef.GetString(), name.GetString()) == 0) {
      if (table[i].m_count < kMaxCount) ++table[i].m_count;
      return;
    }
    if (table[i].m_count < kMaxCount && (smallest < 0 || table[i].m_count < table[smallest].m_count)) smallest = i;
  }
  if (smallest < 0) return;
  table[smallest].m_resRef = name;
  table[smallest].m_count = 1;
}

namespace {
// Shorter names are padded with zeros and longer ones cut; a name of eight characters has no
// terminator, which is why GetName limits its length scan to 8.
void PutName(uint8_t (&out)[8], const CString& name) {
  std::memset(out, 0, 8);
  std::memcpy(out, name.GetString(), std::min<size_t>(8, std::strlen(name.GetString())));
}
CString GetName(const uint8_t (&in)[8]) {
  CString s(reinterpret_cast<const char*>(in), int(strnlen(reinterpret_cast<const char*>(in), 8)));
  s.MakeUpper();
  return s;
}
}  // namespace

void CCharacterStats::WriteTo(CSavedCharacterRecord& r) const {
  r.m_strongestKillName = m_nBestKillName;
  r.m_strongestKillXP = m_nBestKillXP;
  // The running stretch is not included here; the join time and the flag are saved with it, so the
  // count goes on after loading.
  r.m_timeInParty = m_nTimeInParty;
  r.m_joinTime = m_nJoinTime;
  r.m_inParty = uint8_t(m_bInParty);
  r.m_chapterKillsXP = m_nChapterKillsXP, r.m_chapterKills = m_nChapterKills;
  r.m_gameKillsXP = m_nGameKillsXP, r.m_gameKills = m_nGameKills;
  for (int i = 0; i < 4; ++i) {
    PutName(r.m_favouriteSpells[i], m_favoriteSpells[i].m_resRef);
    r.m_favouriteSpellCounts[i] = uint16_t(m_favoriteSpells[i].m_count);
    PutName(r.m_favouriteWeapons[i], m_favoriteWeapons[i].m_resRef);
    r.m_favouriteWeaponCounts[i] = uint16_t(m_favoriteWeapons[i].m_count);
  }
}

void CCharacterStats::ReadFrom(const CSavedCharacterRecord& r) {
  // A saved 0 is read as no name and becomes -1; other values are taken as they are.
  m_nBestKillName = r.m_strongestKillName == 0 ? -1 : r.m_strongestKillName;
  m_nBestKillXP = r.m_strongestKillXP;
  m_nTimeInParty = r.m_timeInParty;
  m_nJoinTime = r.m_joinTime;
  m_bInParty = r.m_inParty;
  m_nChapterKillsXP = r.m_chapterKillsXP, m_nChapterKills = r.m_chapterKills;
  m_nGameKillsXP = r.m_gameKillsXP, m_nGameKills = r.m_gameKills;
  for (int i = 0; i < 4; ++i) {
    m_favoriteSpells[i] = {GetName(r.m_favouriteSpells[i]), int16_t(r.m_favouriteSpellCounts[i])};
    m_favoriteWeapons[i] = {GetName(r.m_favouriteWeapons[i]), int16_t(r.m_favouriteWeaponCounts[i])};
  }
}
