// The character kind's equipment layers (armour, helmet, shield, weapons, attack styles) and its colour operations.
#include "animation/character/CreatureAnimationCharacter.h"

#include "animation/AnimationShared.h"

// Makes the layer's cell 0 both the shown cell and the sequence cell, then lines it up with the
// body. The callers bind the cell names first and pass the layer's own pointers by reference. A
// non-null current pointer is what the other methods take to mean that the layer is shown. Null
// colours count as seven zeros.
void CCreatureAnimationCharacter::ShowLayer(CVidCell* cells, CVidCell*& current, CVidCell*& sequenceCell,
                                            CVidPalette& palette, const uint8_t* colors) {
  static const uint8_t kNoColors[7] = {};
  if (!colors) colors = kNoColors;
  sequenceCell = current = &cells[0];
  for (uint16_t r = 0; r < 7; ++r) palette.SetRange(r, colors[r], vortan::ColorGradient());
  current->SequenceSet(SequenceOf(m_direction));
  // Copying the body's frame keeps a newly equipped item in step with a sequence that is already
  // running.
  current->FrameSet(uint16_t(m_currentBodyCell->m_nCurrentFrame));
}

// Levels compare as characters, so '4' is above '2', and a level above m_armorMaxCode changes
// nothing. With a maximum of '4', letters 'B' and 'F' and the prefix "CHMB", level '4' gives
// "CHMF" and a later level '2' turns it back into "CHMB".
void CCreatureAnimationCharacter::SetArmorCode(char level, const uint8_t* colors) {
  static const uint8_t kNoColors[7] = {};
  if (!colors) colors = kNoColors;
  if (int8_t(level) > int8_t(m_armorMaxCode)) return;
  // A prefix from a description shorter than four characters stays as it is.
  if (m_resRef.GetLength() >= 4) m_resRef.SetAt(3, level == m_armorMaxCode ? m_armorSpecificLetter : m_armorBaseLetter);
  vortan::ResetLayerRanges(*this, 0x00);
  // BindBody reads m_armorCode and m_resRef, so both must hold their new values before any cell is
  // bound.
  m_armorCode = level;
  // The split digit is kept here because the body may be in a sequence whose frames sit in a
  // numbered G1 file.
  BindBody(kG1, "G1", true);
  BindBody(kCA, "CA");
  BindBodyAttacks(m_attackStyle);
  // Repaints ranges 4, 5 and 0 alone; ranges 1, 2, 3 and 6 keep their colours.
  for (uint16_t r : {uint16_t(4), uint16_t(5), uint16_t(0)}) m_bodyPalette.SetRange(r, colors[r], vortan::ColorGradient());
}

// An empty code takes the helmet off by clearing both cell pointers. BindHelmet builds its names
// from m_helmetCode, so the code is stored before the cells are bound.
void CCreatureAnimationCharacter::SetHeadgearCode(const CString& code, const uint8_t* colors) {
  if (!m_equipHelmet) return;
  vortan::ResetLayerRanges(*this, 0x30);
  m_helmetCode = code;
  if (code.IsEmpty()) {
    m_currentHelmetCell = m_sequenceHelmetCell = nullptr;
    return;
  }
  BindHelmet(kG1, "G1");
  BindHelmet(kCA, "CA");
  const char* s[3];
  vortan::AttackSuffixes(m_attackStyle, s);
  // Styles 1 to 3 supply a single suffix, so the second and third attack cells then keep their
  // earlier names.
  for (int i = 0; i < 3; ++i)
    if (s[i]) BindHelmet(kAttack1 + i, s[i]);
  ShowLayer(m_helmetCells, m_currentHelmetCell, m_sequenceHelmetCell, m_helmetPalette, colors);
}

// The code is stored even when m_hideWeapons keeps the layer from being shown. Attack cells are
// bound for styles 4 and 3; under another style only the G1 cell gets a new name.
void CCreatureAnimationCharacter::SetShieldCode(const CString& code, const uint8_t* colors) {
  vortan::ResetLayerRanges(*this, 0x20);
  m_shieldCode = code;
  if (code.IsEmpty() || m_hideWeapons) {
    m_currentShieldCell = m_sequenceShieldCell = nullptr;
    return;
  }
  BindShield(kLayerG1, "G1", code);
  if (m_attackStyle == 4) {
    BindShield(1, "A1", code), BindShield(2, "A3", code), BindShield(3, "A5", code);
  } else if (m_attackStyle == 3) {
    BindShield(1, "SS", code);
  }
  ShowLayer(m_shieldCells, m_currentShieldCell, m_sequenceShieldCell, m_shieldPalette, colors);
}

// Picks the attack style from six words and the item flags. When words 0 to 2 are zero, the first
// non-zero one of words 3, 4 and 5 decides: {0, 0, 0, 0, 100, 0} gives style 2 with "SX".
// Otherwise flag 0x400 means the off hand, the absence of both 0x2 and 0x1000 means the main hand,
// and what remains becomes style 5.
void CCreatureAnimationCharacter::SetWeaponCode(const CString& code, const uint8_t* colors, uint32_t flags,
                                                std::span<const uint16_t, 6> words) {
  if (words[0] == 0 && words[1] == 0 && words[2] == 0) {
    if (words[3] != 0 || words[4] != 0) {
      const char* name = words[3] != 0 ? "SA" : "SX";
      m_weaponCode = code;
      m_attackStyle = words[3] != 0 ? 1 : 2;
      BindBody(kAttack1, name);
      BindWeapon(kLayerAttack1, name);
      BindHelmetAttacksIfShown(name, nullptr, nullptr);
    } else if (words[5] != 0) {
      m_weaponCode = code;
      m_attackStyle = 3;
      BindBody(kAttack1, "SS");
      if (!code.IsEmpty()) BindWeapon(kLayerAttack1, "SS");
      if (m_sequenceShieldCell) BindShield(kLayerAttack1, "SS", m_shieldCode);
      BindHelmetAttacksIfShown("SS", nullptr, nullptr);
    } else {
      return;  // no attack of any kind: the layer stays as it is
    }
  } else if (flags & 0x400) {
    // The off-hand path fills the shield layer and resets it itself, so the weapon layer code at
    // the end must not run.
    EquipOffHandWeapon(code, colors);
    return;
  } else if (!(flags & (0x2 | 0x1000))) {
    EquipMainHandWeapon(code, colors);
    return;
  } else {
    m_weaponCode = code;
    m_attackStyle = 5;
    BindBodyAttacks(5);
    if (!code.IsEmpty()) BindWeapon(1, "A2"), BindWeapon(2, "A4"), BindWeapon(3, "A6");
    BindHelmetAttacksIfShown("A2", "A4", "A6");
  }
  vortan::ResetLayerRanges(*this, 0x10);
  if (!code.IsEmpty() && !m_hideWeapons) {
    BindWeapon(kLayerG1, "G1");
    // Reduces bit 7 to 0 or 1: flags 0x1080 give 1. Render uses it to draw the weapon after the
    // body instead of before it when the folded direction is 3 to 7.
    m_weaponInFront = int32_t((flags & 0xFF) >> 7);
    ShowLayer(m_weaponCells, m_currentWeaponCell, m_sequenceWeaponCell, m_weaponPalette, colors);
  } else {
    m_currentWeaponCell = m_sequenceWeaponCell = nullptr;
  }
}

void CCreatureAnimationCharacter::EquipMainHandWeapon(const CString& code, const uint8_t* colors) {
  vortan::ResetLayerRanges(*this, 0x10);
  m_weaponCode = code;
  bool beside = false;
  if (m_currentShieldCell) {
    // Matches 0x11 and 0x13, the styles that EquipOffHandWeapon sets. That call has already given
    // the body its A7 to A9 names, so only the weapon cells need binding.
    if ((m_attackStyle & 0x11) == 0x11) {
      m_attackStyle = 0x13;
      if (!code.IsEmpty()) BindWeapon(1, "A7"), BindWeapon(2, "A8"), BindWeapon(3, "A9");
      beside = true;
    } else if (m_attackStyle == 3) {
      // Under style 3 the shield's first attack cell is bound to SS; the change to style 4 below
      // needs the A1, A3 and A5 names instead.
      BindShield(1, "A1", m_shieldCode), BindShield(2, "A3", m_shieldCode), BindShield(3, "A5", m_shieldCode);
    }
  }
  if (!beside) {
    m_attackStyle = 4;
    BindBodyAttacks(4);
    if (!code.IsEmpty()) BindWeapon(1, "A1"), BindWeapon(2, "A3"), BindWeapon(3, "A5");
    BindHelmetAttacksIfShown("A1", "A3", "A5");
  }
  if (!code.IsEmpty() && !m_hideWeapons) {
    BindWeapon(kLayerG1, "G1");
    ShowLayer(m_weaponCells, m_currentWeaponCell, m_sequenceWeaponCell, m_weaponPalette, colors);
  } else {
    m_currentWeaponCell = m_sequenceWeaponCell = nullptr;
  }
}

// An off-hand weapon takes over the shield layer with its code, cells and palette. An empty code
// returns the figure to style 4 and rebinds body, main weapon and helmet to match.
void CCreatureAnimationCharacter::EquipOffHandWeapon(const CString& code, const uint8_t* colors) {
  vortan::ResetLayerRanges(*this, 0x20);
  m_shieldCode = code;
  if (code.IsEmpty() || m_hideWeapons) {
    m_attackStyle = 4;
    BindBodyAttacks(4);
    if (!m_weaponCode.IsEmpty()) BindWeapon(1, "A1"), BindWeapon(2, "A3"), BindWeapon(3, "A5");
    BindHelmetAttacksIfShown("A1", "A3", "A5");
    m_currentShieldCell = m_sequenceShieldCell = nullptr;
    return;
  }
  // The mask accepts 0x13 but not 0x11, which lacks bit 0x02. Where the test fails the style
  // becomes 0x11, and a later EquipMainHandWeapon call raises it to 0x13.
  if (((m_attackStyle & 0x12) == 0x12 || m_attackStyle == 4) && !m_weaponCode.IsEmpty()) {
    m_attackStyle = 0x13;
    BindWeapon(1, "A7"), BindWeapon(2, "A8"), BindWeapon(3, "A9");
  } else {
    m_attackStyle = 0x11;
  }
  // Styles 0x11 and 0x13 have the same suffixes, so one call serves both.
  BindBodyAttacks(0x13);
  BindShield(1, "A7", code), BindShield(2, "A8", code), BindShield(3, "A9", code);
  BindHelmetAttacksIfShown("A7", "A8", "A9");
  BindShield(kLayerG1, "G1", code);
  ShowLayer(m_shieldCells, m_currentShieldCell, m_sequenceShieldCell, m_shieldPalette, colors);
}

// The flag is a layer number. A hidden layer, or a body without false colour, gives null. The
// result points at a member, so it is valid only while this object lives.
CVidPalette* CCreatureAnimationCharacter::GetPalette(int32_t flag) {
  switch (flag) {
    case 0x00: return m_falseColor ? &m_bodyPalette : nullptr;
    case 0x10: return m_currentWeaponCell ? &m_weaponPalette : nullptr;
    case 0x20: return m_currentShieldCell ? &m_shieldPalette : nullptr;
    case 0x30: return m_equipHelmet && m_currentHelmetCell ? &m_helmetPalette : nullptr;
    default: return nullptr;
  }
}

// ---- colours: every cell of a layer, current or not ----

namespace {

// Works on all cells of the layer, so the change still holds after a sequence switches to another
// cell.
template <size_t N>
void ClearRange(CVidCell (&cells)[N], uint8_t r) {
  for (CVidCell& cell : cells) {
    cell.ClearRangeEffect(r);
    cell.ClearRangeEffectFlag(r);
  }
}
template <size_t N>
void RangeEffect(CVidCell (&cells)[N], uint8_t kind, uint8_t r, uint32_t color, int32_t strength) {
  for (CVidCell& cell : cells) {
    cell.SetRangeEffect(kind, r, color, uint8_t(strength));
    // Kind 0 is stored without raising the range's effect flag.
    if (kind != 0) cell.SetRangeEffectFlag(r);
  }
}

}  // namespace

// The high nibble names the layer and the low one the range: 0x23 is range 3 of the shield. Unlike
// SetColorEffect, this also reaches layers that are not shown, so an old effect does not come back
// when an item is equipped again.
void CCreatureAnimationCharacter::ResetRangeColor(uint8_t range) {
  const uint8_t layer = range & 0xF0, r = range & 0x0F;
  switch (layer) {
    case 0x00:
      if (m_falseColor) {
        ClearRange(m_bodyCells, r);
      } else {
        // Without false colour the body is treated as a whole, so any range number clears all of
        // it.
        for (CVidCell& cell : m_bodyCells) {
          cell.m_tintColor = 0xFFFFFF;
          cell.ClearGlobalEffects();
          cell.m_rangeMask = 0;
        }
      }
      break;
    case 0x10: ClearRange(m_weaponCells, r); break;
    case 0x20: ClearRange(m_shieldCells, r); break;
    case 0x30:
      if (m_equipHelmet) ClearRange(m_helmetCells, r);
      break;
    default: break;  // no such layer
  }
}

void CCreatureAnimationCharacter::ResetAllRangeColors() {
  if (m_falseColor) {
    for (uint8_t r = 0; r < 7; ++r) ResetRangeColor(r);
  } else {
    ResetRangeColor(0);
  }
  for (uint8_t r = 0; r < 7; ++r) {
    ResetRangeColor(uint8_t(0x10 + r));
    ResetRangeColor(uint8_t(0x20 + r));
    if (m_equipHelmet) ResetRangeColor(uint8_t(0x30 + r));
  }
}

// For a body without false colour, kind 0 replaces the tint and the other kinds become global
// effects. The remaining layers accept an effect only while they are shown.
void CCreatureAnimationCharacter::SetColorEffect(uint8_t kind, uint8_t range, uint32_t color, int32_t strength) {
  const uint8_t layer = range & 0xF0, r = range & 0x0F;
  switch (layer) {
    case 0x00:
      if (m_falseColor) {
        RangeEffect(m_bodyCells, kind, r, color, strength);
      } else {
        for (CVidCell& cell : m_bodyCells) {
          if (kind != 0)
            cell.SetGlobalEffect(kind, color, uint8_t(strength));
          else
            cell.m_tintColor = color;
        }
      }
      break;
    case 0x10:
      if (m_currentWeaponCell) RangeEffect(m_weaponCells, kind, r, color, strength);
      break;
    case 0x20:
      if (m_currentShieldCell) RangeEffect(m_shieldCells, kind, r, color, strength);
      break;
    case 0x30:
      if (m_equipHelmet && m_currentHelmetCell) RangeEffect(m_helmetCells, kind, r, color, strength);
      break;
    default: break;
  }
}

// Hidden layers need no test here, since SetColorEffect drops them.
void CCreatureAnimationCharacter::SetColorEffectAll(uint8_t kind, uint32_t color, int32_t strength) {
  if (m_falseColor) {
    for (uint8_t r = 0; r < 7; ++r) SetColorEffect(kind, r, color, strength);
  } else {
    SetColorEffect(kind, 0, color, strength);
  }
  for (uint8_t r = 0; r < 7; ++r) {
    SetColorEffect(kind, uint8_t(0x10 + r), color, strength);
    SetColorEffect(kind, uint8_t(0x20 + r), color, strength);
    SetColorEffect(kind, uint8_t(0x30 + r), color, strength);
  }
}

// Alters the layer's palette, not its cells. A request for a hidden layer is dropped and not kept
// for later.
void CCreatureAnimationCharacter::SetColorRange(uint8_t range, uint8_t colorNumber) {
  const uint8_t layer = range & 0xF0, r = range & 0x0F;
  CVidPalette* palette = nullptr;
  switch (layer) {
    case 0x00: palette = m_falseColor ? &m_bodyPalette : nullptr; break;
    case 0x10: palette = m_currentWeaponCell ? &m_weaponPalette : nullptr; break;
    case 0x20: palette = m_currentShieldCell ? &m_shieldPalette : nullptr; break;
    case 0x30: palette = m_equipHelmet && m_currentHelmetCell ? &m_helmetPalette : nullptr; break;
    default: break;
  }
  if (palette) palette->SetRange(r, colorNumber, vortan::ColorGradient());
}

void CCreatureAnimationCharacter::SetColorRangeAll(uint8_t colorNumber) {
  for (uint8_t layer : {uint8_t(0x00), uint8_t(0x10), uint8_t(0x20), uint8_t(0x30)})
    for (uint8_t r = 0; r < 7; ++r) SetColorRange(uint8_t(layer + r), colorNumber);
}
