// CGameSprite's sound set: event kinds to entries, turn and rare counters, channels, the custom prefix and the spoken lines.
#include <algorithm>

#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "area/objects/AreaFloatingText.h"
#include "creature/BodyColors.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Random.h"
#include "framework/core/SharedHelpers.h"
#include "framework/resources/CResource.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/WorldScreenSeam.h"
#include "net/NetMessageSpriteEquipment.h"
#include "rules/tables/CGameRules.h"

namespace {

constexpr int32_t kEntries = 100;
constexpr int32_t kKinds = 50;
// An effect that lets a creature greet whatever its trigger value.
constexpr uint32_t kOpcodeGreetAnyway = 360;

vortan::WorldScreenSeam* World() { return vortan::CurrentGameServices().world; }

void SpeechRange(int32_t kind, int32_t& start, int32_t& count) {
  start = count = 0;
  const CGameRules* rules = vortan::GetActiveRules();
  if (rules == nullptr || kind < 0 || kind >= kKinds) return;
  start = rules->m_speechFirst[kind];
  count = rules->m_speechCount[kind];
}

// The CSOUND suffix of an entry; `bang` for a suffix that must exist.
CString Suffix(int32_t entry, bool& bang) {
  CString s;
  bang = false;
  if (const CGameRules* rules = vortan::GetActiveRules()) bang = rules->GetCSoundEntry(s, uint8_t(entry)) == 1;
  s.TrimLeft();
  s.TrimRight();
  return s;
}

constexpr int32_t kWavType = 4;

bool Kind(int32_t kind, std::initializer_list<int32_t> kinds) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

}  // namespace

void CGameSprite::GetSpeechRange(int32_t kind, int32_t& start, int32_t& count) { SpeechRange(kind, start, count); }

int32_t CGameSprite::GetSoundSetStrref(int32_t entry) const {
  if (entry < 0 || entry >= kEntries) return -1;
  return int32_t(m_baseStats.U32(CCreatureFileHeader::kSoundSet + size_t(entry) * 4));
}

int32_t CGameSprite::CountRangeEntries(int32_t start, int32_t count) const {
  const bool prefixed = m_soundSetPrefix.IsValid();
  int32_t usable = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t entry = start + i;
    const int32_t strref = GetSoundSetStrref(entry);
    bool ok;
    if (prefixed) {
      bool bang = false;
      ok = strref != -1 && Suffix(entry, bang) != "*";
    } else {
      ok = strref != -1 && strref != 0;
    }
    if (!ok) break;
    ++usable;
  }
  return usable;
}

int32_t CGameSprite::CountAvailableSoundEntries(uint8_t kind, int32_t* outStart) const {
  int32_t start = 0, count = 0;
  SpeechRange(kind, start, count);
  if (outStart != nullptr) *outStart = start;
  return CountRangeEntries(start, count);
}

void CGameSprite::GetSoundSetEntry(int32_t entry, CString& text, CResRef& sound) const {
  text = CString();
  sound = CResRef();
  const int32_t strref = GetSoundSetStrref(entry);
  if (strref != -1 && strref != 0) {
    vortan::TalkEntry e;
    if (CTalkTable* tlk = vortan::ApplicationTalkTable(); tlk != nullptr && tlk->Lookup(uint32_t(strref), e, 1)) {
      text = e.text;
      sound = e.sound.resRef;
    }
  }
  if (!m_soundSetPrefix.IsValid()) return;
  bool bang = false;
  const CString suffix = Suffix(entry, bang);
  CString prefix = m_soundSetPrefix.ToString();
  prefix.TrimRight();
  const CResRef custom(prefix + suffix);
  if (!bang) {
    sound = custom;
  } else if (dimmFindResource(custom, kWavType, false) != nullptr) {
    sound = custom;
  }
}

void CGameSprite::FetchSoundSetStrings() {
  m_pSoundSetCache.assign(kEntries, SoundSetCacheEntry());
  for (int32_t kind : {12, 21}) {
    int32_t start = 0, count = 0;
    SpeechRange(kind, start, count);
    for (int32_t e = start; e < start + count && e < kEntries; ++e)
      GetSoundSetEntry(e, m_pSoundSetCache[size_t(e)].text, m_pSoundSetCache[size_t(e)].sound);
  }
}

int32_t CGameSprite::VoiceChannel() const {
  const CMerGame* game = vortan::GetGame();
  const int32_t slot = game != nullptr ? game->GetPortraitSlot(m_id) : -1;
  return slot >= 0 ? 7 + slot : 13;
}

uint8_t CGameSprite::ChooseSoundSetEntry(uint8_t kind) {
  auto randomOf = [this](int32_t k) {
    int32_t start = 0;
    const int32_t u = CountAvailableSoundEntries(uint8_t(k), &start);
    return start + (u > 0 ? RandomRange(u) : 0);
  };
  auto turn21 = [this] {
    int32_t start = 0;
    const int32_t u = CountAvailableSoundEntries(21, &start);
    const int32_t e = start + (u > 0 ? m_nVoiceCounter % u : 0);
    ++m_nVoiceCounter;
    return e;
  };
  switch (kind) {
    case 1: {
      const int32_t e = randomOf(1);
      CString text;
      CResRef sound;
      GetSoundSetEntry(e, text, sound);
      return uint8_t(sound.IsValid() && CountAvailableSoundEntries(1) > 0 ? e : turn21());
    }
    case 20: return uint8_t(turn21());
    case 22: {
      int32_t start22 = 0, start23 = 0;
      const int32_t u22 = CountAvailableSoundEntries(22, &start22);
      const int32_t u23 = CountAvailableSoundEntries(23, &start23);
      if (m_nRepeatCount < 9) {
        const int32_t e = start22 + (u22 > 0 ? m_nCommandCounter % u22 : 0);
        ++m_nCommandCounter;
        ++m_nRepeatCount;
        return uint8_t(e);
      }
      const int32_t e = start23 + m_nRareIndex;
      if (++m_nRareIndex >= u23) m_nRareIndex = 0;
      m_nCommandCounter = m_nRepeatCount = 0;
      return uint8_t(e);
    }
    default: return uint8_t(kind < kKinds ? randomOf(kind) : 0);
  }
}

void CGameSprite::PlaySoundSetEvent(int32_t kind, bool showText, bool pulse, bool force) {
  if (kind < 0 || kind >= kKinds) return;  // not an event kind
  CMerGame* game = vortan::GetGame();
  const CGameOptions* options = game != nullptr ? &game->m_options : nullptr;
  const int32_t engineMode = vortan::EngineMode();
  const bool member = game != nullptr && game->GetPortraitSlot(m_id) >= 0;
  int32_t channel = VoiceChannel();
  const bool channel6 = Kind(kind, {1, 20, 21, 23}) || (kind == 22 && engineMode == 1);
  if (channel6 && !member) channel = 6;
  const bool noArea = member && (Kind(kind, {1, 2, 6, 12, 13, 14, 20, 21, 23, 35}) || (kind == 22 && engineMode == 1));
  if (!IsSelectable(kind == 13)) return;
  if (m_pSoundSetCache.empty()) FetchSoundSetStrings();

  auto randomOf = [this](int32_t k) -> int32_t {
    int32_t start = 0;
    const int32_t u = CountAvailableSoundEntries(uint8_t(k), &start);
    return u > 0 ? start + RandomRange(u) : -1;
  };
  int32_t start21 = 0;
  const int32_t u21 = CountAvailableSoundEntries(21, &start21);
  auto turn21 = [&]() -> int32_t {
    if (u21 == 0) return -1;
    const int32_t e = start21 + m_nVoiceCounter % u21;
    ++m_nVoiceCounter;
    return e;
  };
  auto playList = [this](int32_t list) {
    if (m_pAnimation == nullptr || list >= vortan::kSequenceSoundCount) return;
    CRandomSoundList& sounds = m_pAnimation->m_sequenceSounds[list];
    if (sounds.IsEmpty()) return;
    sounds.PickRandom();
    vortan::SoundSpot spot;
    spot.channel = VoiceChannel();
    spot.area = m_pArea != nullptr ? m_pArea->m_nSlot : CSound::kNoArea;
    spot.position = m_pos;
    sounds.PlayAtSprite(-1, spot);
  };

  int32_t entry = -1;
  bool fromCache = false;
  switch (kind) {
    case 1: {
      entry = randomOf(1);
      CString text;
      CResRef sound;
      if (entry >= 0) GetSoundSetEntry(entry, text, sound);
      if (entry < 0 || !sound.IsValid()) {
        entry = u21 > 0 ? start21 + m_nVoiceCounter % u21 : start21;
        ++m_nVoiceCounter;
        fromCache = true;
      }
      break;
    }
    case 10: {
      vortan::WorldScreenSeam* world = World();
      if (!member && world != nullptr) {
        // The shared countdown runs on game ticks from when it was set.
        const uint32_t now = game != nullptr ? game->m_worldTimer.m_gameTime : 0;
        const int64_t left = int64_t(world->m_nBattleCryCountdown) - int64_t(now - world->m_nBattleCryTime);
        if (left > 0) return;
        world->m_nBattleCryCountdown = 30;
        world->m_nBattleCryTime = now;
      }
      if (options != nullptr && !options->m_nAttackSounds) return;
      entry = randomOf(10);
      if (entry < 0) {
        playList(17);
        return;
      }
      break;
    }
    case 11:
      if (m_nVoiceTimer > 0) return;
      m_nVoiceTimer = 90;
      entry = randomOf(11);
      break;
    case 12:
      entry = randomOf(12);
      fromCache = true;
      break;
    case 20: {
      int32_t freq = options != nullptr ? options->m_nSelectionSoundsFrequency : 3;
      if (freq < 1 || freq > 3) freq = 3;
      if (!force) {
        if (freq == 1) return;
        if (freq == 2 && vortan::Rand15() * 5 >= 32768) return;
      }
      if (engineMode == 1) {
        entry = turn21();
        if (entry < 0) {
          playList(18);
          return;
        }
      } else if (m_nRepeatCount < 9) {
        entry = turn21();
        ++m_nRepeatCount;
        CString text;
        CResRef sound;
        if (entry >= 0) {
          if (size_t(entry) < m_pSoundSetCache.size()) sound = m_pSoundSetCache[size_t(entry)].sound;
          else GetSoundSetEntry(entry, text, sound);
        }
        if (!sound.IsValid()) {
          playList(18);
          return;
        }
        fromCache = true;
      } else {
        int32_t start23 = 0;
        const int32_t u23 = CountAvailableSoundEntries(23, &start23);
        entry = start23 + m_nRareIndex;
        if (++m_nRareIndex >= u23) m_nRepeatCount = m_nRareIndex = 0;
        m_nVoiceCounter = 0;
        if (u23 == 0) entry = -1;
      }
      break;
    }
    case 22: {
      int32_t freq = options != nullptr ? options->m_nCommandSoundsFrequency : 2;
      if (freq < 1 || freq > 3) freq = 2;
      const bool justSelected = m_bJustSelected != 0;
      m_bJustSelected = 0;
      if (!force && (freq == 1 || (freq == 2 && !justSelected))) return;
      int32_t start22 = 0, start23 = 0;
      const int32_t u22 = CountAvailableSoundEntries(22, &start22);
      const int32_t u23 = CountAvailableSoundEntries(23, &start23);
      if (engineMode == 1) {
        if (m_nRepeatCount < 9) {
          entry = start22 + (u22 > 0 ? m_nCommandCounter % u22 : 0);
          ++m_nCommandCounter;
          ++m_nRepeatCount;
          if (u22 == 0) entry = -1;
        } else {
          entry = u23 > 0 ? start23 + RandomRange(u23) : start23;
          m_nRepeatCount = m_nRareIndex = m_nCommandCounter = 0;
          if (u23 == 0) entry = -1;
        }
      } else {
        entry = randomOf(22);
        m_nRepeatCount = 0;
      }
      break;
    }
    case 35: {
      CMerGame* g = game;
      CGameArea* shown = g != nullptr ? g->GetVisibleArea() : nullptr;
      if (shown == nullptr || shown != m_pArea) return;
      int32_t vx = 0, vy = 0;
      shown->m_pViewport->GetViewPosition(vx, vy);
      const CRect view = shown->m_pViewport->GetViewportRect();
      const int64_t dx = m_pos.x - (vx + (view.right - view.left) / 2);
      const int64_t dy = m_pos.y - (vy + (view.bottom - view.top) / 2);
      if (dx * dx + dy * dy > 1048576) return;
      entry = randomOf(35);
      break;
    }
    default:
      if (kind == 13 || IsAlive()) entry = randomOf(kind);
      break;
  }
  if (!IsAlive() && kind != 13) return;
  if (entry < 0 || entry >= kEntries) return;

  CString text;
  CResRef sound;
  if (fromCache && size_t(entry) < m_pSoundSetCache.size()) {
    text = m_pSoundSetCache[size_t(entry)].text;
    sound = m_pSoundSetCache[size_t(entry)].sound;
  } else {
    GetSoundSetEntry(entry, text, sound);
  }
  m_nLastVoiceEntry = entry;

  bool started = false;
  if (sound.IsValid() && !(m_voiceSound.IsPlaying() && m_voiceSound.GetResRef() == sound)) {
    m_voiceSound.Stop();
    m_voiceSound.SetResRef(sound);
    m_voiceSound.SetChannel(channel, noArea || m_pArea == nullptr ? CSound::kNoArea : m_pArea->m_nSlot);
    m_voiceSound.SetReleaseWhenDone(true);
    const bool flat = GetEA() == 2 || Kind(kind, {1, 20, 21, 23, 24}) || m_voiceSound.GetArea() == CSound::kNoArea;
    started = flat ? m_voiceSound.Play(0) : m_voiceSound.PlayAt(m_pos.x, m_pos.y, m_posZ, 0);
    if (started && pulse) m_nHighlightCountdown = int32_t(std::min<uint32_t>(m_voiceSound.GetDuration() / 66, 300));
  }
  if (text.IsEmpty() || !showText || options == nullptr) return;
  if (!(options->m_displayVerbalText || !sound.IsValid())) return;
  if ((uint32_t(options->m_nEffectTextLevel) & 0x20) == 0) return;
  if (game->m_nInteractionMode == 0x182 || game->m_nInteractionMode == 0x502) return;
  if (vortan::WorldScreenSeam* world = World())
    world->DisplayTextColored(m_sName, text, vortan::NameColor(m_colors[2]), GetEA() == 2 ? 0xD7C8A0 : 0xBED7D7);
}

void CGameSprite::PlayDialogGreeting(CGameSprite* speaker) {
  if (speaker == nullptr) return;
  const uint8_t kind = speaker->m_nTimesTalkedTo != 0 ? 20 : 1;
  if (vortan::SessionActive(vortan::CurrentGameServices())) {
    // Every machine speaks the greeting: it goes out as the sound-set
    // message (show text 0, pulse 1) and plays where it runs.
    speaker->PostMessage(std::make_unique<CNetMessageSpriteSoundEvent>(speaker->m_id, kind, 0, 1));
    return;
  }
  // A low trigger value keeps the creature quiet unless an effect of
  // opcode 360 lets it greet anyway.
  if (m_nTriggerValue < -299 && !TimedEffectList().HasOpcode(kOpcodeGreetAnyway) &&
      !EquippedEffects().HasOpcode(kOpcodeGreetAnyway))
    return;
  speaker->PlaySoundSetEvent(kind, false, true, false);
}

void CGameSprite::PlaySoundSetEntry(int32_t entry, bool floating) {
  if (entry < 0 || entry >= kEntries) return;
  int32_t start13 = 0, count13 = 0;
  SpeechRange(13, start13, count13);
  if (!IsSelectable(entry >= start13 && entry < start13 + count13)) return;
  CString text;
  CResRef sound;
  GetSoundSetEntry(entry, text, sound);
  if (m_soundSetPrefix.IsValid()) text = CString();
  CMerGame* game = vortan::GetGame();
  bool started = false;
  if (sound.IsValid()) {
    m_voiceSound.Stop();
    m_voiceSound.SetResRef(sound);
    m_voiceSound.SetChannel(VoiceChannel(), m_pArea != nullptr ? m_pArea->m_nSlot : CSound::kNoArea);
    const bool flat = GetEA() == 2 || m_voiceSound.GetArea() == CSound::kNoArea;
    started = flat ? m_voiceSound.Play(0) : m_voiceSound.PlayAt(m_pos.x, m_pos.y, m_posZ, 0);
    if (started) m_nHighlightCountdown = int32_t(std::min<uint32_t>(m_voiceSound.GetDuration() / 66, 300));
  }
  if (text.IsEmpty() || game == nullptr) return;
  if (sound.IsValid() && !game->m_options.m_displayVerbalText) return;
  if (!floating || game->m_options.m_bDuplicateFloatingText)
    if (vortan::WorldScreenSeam* world = World())
      world->DisplayTextColored(m_sName, text, vortan::NameColor(m_colors[2]), GetEA() == 2 ? 0xD7C8A0 : 0xBED7D7);
  if (!floating || m_pArea == nullptr) return;
  CAreaObject* existing = vortan::ResolveObject(m_nFloatingTextId);
  auto* label = dynamic_cast<CAreaFloatingText*>(existing);
  CRect frame;
  CPoint reference;
  if (m_pAnimation != nullptr) m_pAnimation->GetFrameRect(frame, reference, m_posZ);
  if (label != nullptr && label->m_pArea == m_pArea) {
    label->SetText(m_pos, m_posZ + frame.top, 20, 7, text, false);
  } else if (CAreaFloatingText* made = CAreaFloatingText::Create(m_pArea, m_pos, m_posZ + frame.top, 20, 7, text,
                                                                  false, this)) {
    m_nFloatingTextId = made->m_id;
  }
}

int32_t CGameSprite::GetSoundSetEntryLength(int32_t entry) {
  if (entry < 0 || entry >= kEntries) return 0;
  CString text;
  CResRef sound;
  GetSoundSetEntry(entry, text, sound);
  CSound probe;
  probe.SetResRef(sound);
  const uint32_t d = std::min<uint32_t>(probe.GetDuration() / 30 + 15, 300);
  return int32_t(double(d) * (double(g_nMaxFrameRate) / 30.0));
}
