// Party statistics: favourites, kills, party time and the saved record's fields.
#include <gtest/gtest.h>

#include "creature/CharacterStats.h"
#include "creature/CreatureRecords.h"
#include "creature/GameSprite.h"

namespace {

// Drives CCharacterStats directly, with no area or party around it. The favourite tables change
// through CountSpellCast and CountWeaponUse, the kill totals through two bare creatures, party
// time through plain time values, and the saved fields through a write and read of one
// CSavedCharacterRecord. Fill presets a table of four with the names SP0 to SP3, so it takes at
// most four counts.
void Fill(CCharacterStats::Favourite (&t)[4], std::initializer_list<int16_t> counts) {
  int i = 0;
  for (int16_t c : counts) {
    t[i].m_resRef = CString(("SP" + std::to_string(i)).c_str());
    t[i].m_count = c;
    ++i;
  }
}

TEST(CharacterStats, FavouritesCountAndReplace) {
  CCharacterStats s;
  EXPECT_STREQ(s.GetFavoriteSpell().GetString(), "");
  Fill(s.m_favoriteSpells, {3, 1, 1, 2});
  // No entry is empty, so the new name displaces a lowest count; of the two entries at 1, the
  // first (index 1) gives way.
  s.CountSpellCast("NEW");
  EXPECT_STREQ(s.m_favoriteSpells[1].m_resRef.GetString(), "NEW");
  EXPECT_EQ(s.m_favoriteSpells[1].m_count, 1);
  s.CountSpellCast("SP3");
  EXPECT_EQ(s.m_favoriteSpells[3].m_count, 3);
  Fill(s.m_favoriteWeapons, {2, 5, 5, 0});
  // SP1 and SP2 tie at 5, and the lower index wins.
  EXPECT_STREQ(s.GetFavoriteWeapon().GetString(), "SP1");
  // Empty entries are taken first, lowest first.
  CCharacterStats e;
  e.CountWeaponUse("SW1");
  e.CountWeaponUse("SW2");
  EXPECT_STREQ(e.m_favoriteWeapons[1].m_resRef.GetString(), "SW2");
  // Counts stop at the top, and a table full at the top takes no new name.
  Fill(e.m_favoriteSpells, {32767, 32767, 32767, 32767});
  e.CountSpellCast("SP0");
  EXPECT_EQ(e.m_favoriteSpells[0].m_count, 32767);
  e.CountSpellCast("OTHER");
  for (const auto& f : e.m_favoriteSpells) EXPECT_STRNE(f.m_resRef.GetString(), "OTHER");
}

TEST(CharacterStats, KillsAndPartyTime) {
  CGameSprite a, b;
  a.m_derivedStats.SetStat(43, 500);
  a.m_baseStats.SetU32(CCreatureFileHeader::kLongName, 11);
  b.m_derivedStats.SetStat(43, 500);
  b.m_baseStats.SetU32(CCreatureFileHeader::kLongName, 22);
  CCharacterStats s;
  // Stat 43 feeds both the XP totals (500 + 500 = 1000) and the comparison for the best kill.
  s.RecordKill(a);
  s.RecordKill(b);
  EXPECT_EQ(s.GetBestKillName(), 11);  // equal values keep the first
  EXPECT_EQ(s.m_nGameKills, 2u);
  EXPECT_EQ(s.m_nChapterKillsXP, 1000u);
  s.ResetChapterKills();
  EXPECT_EQ(s.m_nChapterKills, 0u);
  EXPECT_EQ(s.m_nGameKillsXP, 1000u);

  s.StartPartyTime(100);
  // A second start during a running stay is ignored: at 200 the result is 200 - 100 = 100, not 50.
  s.StartPartyTime(150);
  EXPECT_EQ(s.GetTimeInParty(200), 100u);
  s.StopPartyTime(250);
  // The stop banked 250 - 100 = 150, so the time passed in no longer matters.
  EXPECT_EQ(s.GetTimeInParty(999), 150u);
}

TEST(CharacterStats, SavedRecordFields) {
  CCharacterStats s;
  s.m_nBestKillXP = 9;
  s.CountSpellCast("SPWI101");
  CSavedCharacterRecord r;
  s.WriteTo(r);
  CCharacterStats back;
  back.ReadFrom(r);
  EXPECT_EQ(back.m_nBestKillName, -1);
  EXPECT_EQ(back.m_nBestKillXP, 9u);
  EXPECT_STREQ(back.GetFavoriteSpell().GetString(), "SPWI101");
  // A stored name of 0 reads back as -1, no name.
  r.m_strongestKillName = 0;
  back.ReadFrom(r);
  EXPECT_EQ(back.GetBestKillName(), -1);
}

}  // namespace
