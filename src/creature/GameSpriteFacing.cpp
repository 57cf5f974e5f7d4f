// Facing and animation sequence: directions between points, turning, and the one sequence setter.
#include <cstdlib>

#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "framework/core/Random.h"
#include "game/MerGame.h"

namespace {

// Worked in 64 bits: a point from a message can lie anywhere, and the
// differences and their multiples would overflow 32 bits.
int16_t DirectionBetween(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
  const bool south = by >= ay;
  const int64_t d = south ? by - ay : ay - by;
  const int64_t h = bx >= ax ? bx - ax : ax - bx;
  const bool east = bx >= ax;
  // Columns: south-east, south-west, north-east, north-west.
  static const int16_t kRows[5][4] = {{12, 4, 12, 4}, {13, 3, 11, 5}, {14, 2, 10, 6}, {15, 1, 9, 7}, {0, 0, 8, 8}};
  const int col = (south ? 0 : 2) + (east ? 0 : 1);
  int row = 4;
  if (27 * d <= 6 * h) row = 0;
  else if (27 * d <= 16 * h) row = 1;
  else if (24 * d <= 38 * h) row = 2;
  else if (7 * d <= 38 * h) row = 3;
  return kRows[row][col];
}

}  // namespace

int16_t CGameSprite::GetDirection(const CPoint& a, const CPoint& b) { return DirectionBetween(a.x, a.y, b.x, b.y); }

int16_t CGameSprite::GetDirectionTo(const CPoint& p) const {
  if (p == m_pos) return m_nDesiredFacing;
  return DirectionBetween(m_pos.x, int64_t(m_pos.y) * 4 / 3, p.x, int64_t(p.y) * 4 / 3);
}

void CGameSprite::SetFacing(int16_t d) {
  m_nDirection = m_nDesiredFacing = d;
  if (m_pAnimation != nullptr) m_pAnimation->SetDirection(d);
  if (m_bBlur) UpdateAnimationOffset();
}

void CGameSprite::TurnTowards(int16_t d) {
  m_nDesiredFacing = d;
  const int32_t delta = d - m_nDirection;
  m_nTurnStep = delta > 0 ? 1 : -1;
  // The shorter way round; a half turn always turns by +1.
  if (delta > 8 || delta <= -8) m_nTurnStep = int16_t(-m_nTurnStep);
  m_nHalfTurnCounter = (delta == 8 || delta == -8) ? 4 : 0;
  if (m_nSequence == 10 && m_bShortPath) {
    if (delta == 8 || delta == -8) {
      // A short walk backs away rather than turning about.
      m_nDesiredFacing = int16_t((d + 8) % 16);
      m_nTurnStep = int16_t(-m_nTurnStep);
    } else {
      m_bShortPath = 0;
    }
  }
}

namespace {
// The attack style of a swing: the ability's three percentages walked with
// one roll (the ability's six words as the animation takes them).
int16_t ChooseAttackSequence(const uint16_t (&words)[6]) {
  const int32_t r = (vortan::Rand15() * 100) >> 15;
  int32_t sum = 0;
  for (int i = 0; i < 6; ++i) {
    sum += words[i];
    if (r < sum) return i == 0 ? 11 : i == 1 ? 12 : i == 2 ? 13 : 0;
  }
  return 7;
}
}  // namespace

void CGameSprite::SetSequence(int16_t s) {
  if (m_nSequence == s && s != 7) return;
  const uint32_t state = GetLiveStats().m_nState;
  if (state & (0x80 | 0x40)) {
    if (m_nSequence == -1) m_nSequence = 5;
    return;
  }
  CMerGame* game = vortan::GetGame();
  const bool onShownArea = m_pArea != nullptr && game != nullptr && game->GetVisibleArea() == m_pArea;
  const bool audible = IsAudibleHere();
  if (m_pAnimation != nullptr) {
    if (audible && s != m_nSequence && onShownArea) {
      m_armorSounds[0].Stop();
      const char* armor = m_pAnimation->GetArmorSound(0);
      if (armor != nullptr && armor[0] != 0) {
        m_armorSounds[0].SetResRef(CResRef(armor));
        m_armorSounds[0].SetPriority(SoundPriority());
        m_armorSounds[0].PlayAt(m_pos.x, m_pos.y, m_posZ, 0);
      }
    }
    if (!(state & 0x1000) && s != m_nSequence && (s == 5 || s == 16) && onShownArea) {
      CRandomSoundList& falling = m_pAnimation->m_sequenceSounds[19];
      if (!falling.IsEmpty()) {
        m_pAnimation->PickSequenceSound(19);
        vortan::SoundSpot spot;
        spot.channel = kChannelDeath;
        spot.area = m_pArea->m_nSlot;
        spot.position = m_pos;
        falling.PlayAtSprite(-1, spot);
        ++m_nFallingSounds;
      } else if (!m_deathSound.IsPlaying()) {
        const char* death = m_pAnimation->GetSoundDeath(0);
        if (death != nullptr && death[0] != 0) {
          m_deathSound.SetResRef(CResRef(death));
          m_deathSound.SetPriority(SoundPriority());
          m_deathSound.PlayAt(m_pos.x, m_pos.y, m_posZ, 0);
          ++m_nDeathSounds;
        }
      }
    }
    if (!audible) {
      m_loopSound.Stop();
    } else if (s != m_nSequence && m_pArea != nullptr) {
      if (s == 1 || s == 5 || s == 9 || s == 10 || s == 16) {
        m_loopSound.Stop();
      } else {
        SyncWalkLoopSound();
      }
    }
  }

  switch (s) {
    case 0: {
      if (m_pAnimation != nullptr && m_pAnimation->m_animationID == 0x7F3D) {
        const int32_t r = (vortan::Rand15() * 100) >> 15;
        if (r < 25) s = 11;
        else if (r < 50) s = 12;
        else if (r < 75) s = 13;
        else {
          s = 8;
          m_nShootVariant = r < 88 ? 3 : 4;
        }
      } else {
        uint16_t words[6] = {};
        GetAttackStyleWords(words);
        s = ChooseAttackSequence(words);
      }
      break;
    }
    case 4:
      m_bFlashMarker = 1;
      m_nFadeCounter = 128;
      m_nFlashTicks = 128;
      break;
    case 9:
      m_nTwitchCount = 0;
      break;
    default:
      break;
  }
  m_nRequestedSequence = s;
  const int16_t shown = m_pAnimation != nullptr ? m_pAnimation->SetSequence(s) : s;
  m_nSequence = shown;
  if (m_pAnimation != nullptr) {
    m_pAnimation->PickSequenceSound(shown);
    if (shown == 0) m_pAnimation->PickSequenceSound(s);
  }
  if (s != 10) {
    const int16_t old = m_nDirection;
    m_nDirection = int16_t(m_nDirection & 0xFE);
    if (m_nDesiredFacing == old) m_nDesiredFacing = m_nDirection;
  }
}

// The selected weapon's ability words; an empty slot or missing ability
// takes the fist and a plain swing.
void CGameSprite::GetAttackStyleWords(uint16_t (&words)[6]) {
  for (uint16_t& w : words) w = 0;
  words[0] = 100;
  if (m_equipment[m_selectedWeapon] == nullptr) {
    m_selectedWeapon = kSlotFist;
    m_selectedWeaponAbility = 0;
  }
}

// The animation's walking loop sound plays while the animation names one
// and stops when it names none.
void CGameSprite::SyncWalkLoopSound() {
  const char* loop = m_pAnimation->GetAltWalkSound(0);
  const bool named = loop != nullptr && loop[0] != 0;
  const bool playing = m_loopSound.IsPlaying();
  if (!playing && named) {
    m_loopSound.SetResRef(CResRef(loop));
    m_loopSound.SetLooping(1);
    m_loopSound.PlayAt(m_pos.x, m_pos.y, m_posZ, 0);
  } else if (playing && !named) {
    m_loopSound.Stop();
  }
}
