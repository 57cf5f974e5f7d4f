// CCharacterStats: what the game keeps about a party member over the whole game.
#pragma once

#include <cstdint>

#include "framework/core/CString.h"

class CGameSprite;
struct CSavedCharacterRecord;

// The best kill, the time in the party, the kills of the chapter and of the
// game and the four favourite spells and weapons with their use counts.
// Game times are the game timer's ticks, passed in by the caller.
class CCharacterStats {
 public:
  struct Favourite {
    CString m_resRef;  // empty while the entry holds nothing
    int16_t m_count = 0;
  };
  // A use count stops at this; a table whose four counts all reached it
  // takes no new name.
  static constexpr int16_t kMaxCount = 32767;

  CString GetFavoriteSpell() const { return FavouriteOf(m_favoriteSpells); }
  CString GetFavoriteWeapon() const { return FavouriteOf(m_favoriteWeapons); }
  int32_t GetBestKillName() const { return m_nBestKillName; }
  uint32_t GetTimeInParty(uint32_t gameTime) const;
  void StartPartyTime(uint32_t gameTime);
  void StopPartyTime(uint32_t gameTime);
  void RecordKill(const CGameSprite& victim);
  void CountSpellCast(const CString& spell) { CountUse(m_favoriteSpells, spell); }
  void CountWeaponUse(const CString& item) { CountUse(m_favoriteWeapons, item); }
  void ResetChapterKills() { m_nChapterKills = 0, m_nChapterKillsXP = 0; }

  // The record's party-statistics fields; a saved best-kill strref of 0 reads as -1.
  void WriteTo(CSavedCharacterRecord& record) const;
  void ReadFrom(const CSavedCharacterRecord& record);

  int32_t m_nBestKillName = -1;
  uint32_t m_nBestKillXP = 0;
  uint32_t m_nTimeInParty = 0;
  uint32_t m_nJoinTime = 0;
  int32_t m_bInParty = 0;
  uint32_t m_nChapterKillsXP = 0;
  uint32_t m_nChapterKills = 0;
  uint32_t m_nGameKillsXP = 0;
  uint32_t m_nGameKills = 0;
  Favourite m_favoriteSpells[4];
  Favourite m_favoriteWeapons[4];

 private:
  static CString FavouriteOf(const Favourite (&table)[4]);
  static void CountUse(Favourite (&table)[4], const CString& name);
};
