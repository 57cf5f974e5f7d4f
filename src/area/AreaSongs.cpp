// CGameArea's songs and day and night ambience: the song of a type from the
// area's song block, switching the song and the battle notice, activation,
// the two ambient channels' cross-fade with the view's day and night, the
// sound listener, the reverb preset and the load progress.
#include <cstring>
#include <memory>

#include "area/AreaMessages.h"
#include "area/GameArea.h"
#include "audio/SoundMixer.h"
#include "framework/core/AppHost.h"
#include "framework/core/C2DATable.h"
#include "framework/core/Clock.h"
#include "framework/core/SharedHelpers.h"
#include "game/GameServices.h"
#include "game/MessagePayload.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessages.h"
#include "rules/tables/CGameRules.h"

namespace {

constexpr uint32_t kDayStart = 31500;   // 08:45 of the 30-hour clock's ticks
constexpr uint32_t kDuskStart = 94500;
constexpr uint32_t kDawnStart = 27000;
constexpr uint32_t kNightStart = 99000;

uint32_t TimeOfDay() {
  CMerGame* game = vortan::GetGame();
  return (game != nullptr ? game->GetWorldTimer().m_gameTime : 0) % CGameArea::kTicksPerDay;
}

bool IsDay(uint32_t t) { return t >= kDayStart && t < kDuskStart; }
bool IsDawnOrDusk(uint32_t t) { return !IsDay(t) && t >= kDawnStart && t < kNightStart; }
bool IsDusk(uint32_t t) { return t >= kDuskStart && t < kNightStart; }

int32_t ReadEntry(const uint8_t* block, int16_t type) {
  int32_t v = 0;
  std::memcpy(&v, block + 4 * type, sizeof v);
  return v;
}

uint16_t ReadVolume(const uint8_t* block, size_t offset) {
  uint16_t v = 0;  // stored as a u32, used as its low word
  std::memcpy(&v, block + offset, sizeof v);
  return v;
}

CResRef ReadName(const uint8_t* block, size_t offset) {
  char name[9] = {};
  std::memcpy(name, block + offset, 8);
  return CResRef(name);
}

}  // namespace

int32_t CGameArea::SongEntry(int16_t type) const { return ReadEntry(m_songBlock, type); }

int32_t CGameArea::GetSongForType(int16_t type) const {
  if (type > kSongByTimeOfDay) return -1;
  const uint32_t t = TimeOfDay();
  bool own = false;
  int32_t v = -1;
  if (type == kSongByTimeOfDay) {
    v = SongEntry(t >= kDayStart && t < kNightStart ? 0 : 1);
    own = true;
  } else if (type >= 0 && type <= 9) {
    v = SongEntry(type);
    own = true;
  }
  if (own) {
    if (v == -2) {
      if (IsDay(t))
        v = SongEntry(0);
      else if (IsDawnOrDusk(t))
        return -2;
      else
        v = SongEntry(1);
    }
    if (v != -1) return v == 0 ? -1 : v;
  }
  // -1 (and the types the block has no entry for) defer to the master area.
  CMerGame* game = vortan::GetGame();
  const CGameArea* master = game != nullptr ? game->m_pMasterArea : nullptr;
  if (master == nullptr) return -1;
  int32_t m = -1;
  if (type >= 0 && type <= 9)
    m = ReadEntry(master->m_songBlock, type);
  else if (type == kSongByTimeOfDay)
    m = ReadEntry(master->m_songBlock, ((t < kDayStart || t >= kDuskStart) && !IsDusk(t)) ? 1 : 0);
  return m == 0 ? -1 : m;
}

void CGameArea::SetSongForType(uint8_t type, int32_t song) {
  if (type > 9) return;
  std::memcpy(m_songBlock + 4 * type, &song, sizeof song);
}

void CGameArea::SetSong(uint16_t type, int32_t mode, int32_t notify) {
  if (m_nSongType == 3) mode = type == 3 ? 2 : 4;
  m_nSongType = static_cast<int16_t>(type);
  if (type == 3 && m_nBattleCountdown < 31) {
    m_nBattleCountdown = 150;  // ten seconds of game time
    if (notify) PostBattleNotice();
  }
  if (IsVisibleArea() && m_pSongMixer != nullptr)
    m_pSongMixer->StartSong(GetSongForType(static_cast<int16_t>(type)), mode, type == 3 ? 1 : 0);
}

// Sound `which` (0 day, 1 night) at `volume` percent of its full level,
// scaled by the weather's level; a sound not playing is switched to its
// ambient name and started, unless that name is empty.
void CGameArea::StartAmbient(int which, uint16_t volume) {
  m_soundVolume[which] = volume;
  CSound& sound = m_ambientSounds[which];
  const int32_t heard = volume * m_nSoundLevel / 100;
  if (sound.IsPlaying()) {
    sound.SetVolume(heard);
    return;
  }
  const CResRef name = ReadName(m_songBlock, which == 0 ? kDayAmbientName : kNightAmbientName);
  sound.SetResRef(name);
  if (!name.IsValid()) return;
  sound.SetChannel(which + 1, m_nSlot);
  sound.SetLooping(1);
  sound.SetVolume(heard);
  sound.Play(0);
}

void CGameArea::PlayDayAmbient() {
  m_ambientSounds[1].Stop();
  StartAmbient(0, ReadVolume(m_songBlock, kDayAmbientVolume));
  if (m_pDrawViewport->HasDayNightFlag()) m_pDrawViewport->SwitchToDayLighting();
}

void CGameArea::PlayNightAmbient() {
  m_ambientSounds[0].Stop();
  StartAmbient(1, ReadVolume(m_songBlock, kNightAmbientVolume));
  if (m_pDrawViewport->HasDayNightFlag()) m_pDrawViewport->SwitchToNightLighting();
}

void CGameArea::FadeAmbient(uint8_t level, int16_t songType) {
  const uint32_t dayFull = ReadVolume(m_songBlock, kDayAmbientVolume);
  const uint32_t nightFull = ReadVolume(m_songBlock, kNightAmbientVolume);
  const uint16_t volumes[2] = {static_cast<uint16_t>(dayFull * level / 256),
                               static_cast<uint16_t>(nightFull - ((nightFull * level) >> 8))};
  for (int i = 0; i < 2; ++i) {
    CSound& sound = m_ambientSounds[i];
    m_soundVolume[i] = volumes[i];
    const int32_t heard = volumes[i] * m_nSoundLevel / 100;
    if (sound.IsPlaying())
      sound.SetVolume(heard);
    else if (heard != 0)
      StartAmbient(i, volumes[i]);
  }
  if (level != 128) return;
  const bool wasBattle = m_nSongType == 3;
  m_nSongType = songType;
  if (IsVisibleArea() && m_pSongMixer != nullptr)
    m_pSongMixer->StartSong(GetSongForType(songType), wasBattle ? 4 : 6, 0);
}

void CGameArea::FadeAmbientAtDawn(uint8_t level, int32_t flag) {
  FadeAmbient(level, 0);
  if (m_pDrawViewport->HasDayNightFlag()) m_pDrawViewport->StartDawnTransition(level, flag != 0);
}

void CGameArea::FadeAmbientAtDusk(uint8_t level, int32_t flag) {
  FadeAmbient(level, 1);
  if (m_pDrawViewport->HasDayNightFlag()) m_pDrawViewport->StartDuskTransition(level, flag != 0);
}

void CGameArea::SetWeatherSoundLevel(uint8_t level) {
  m_nSoundLevel = level;
  for (int i = 0; i < 2; ++i) m_ambientSounds[i].SetVolume(m_soundVolume[i] * level / 100);
}

void CGameArea::UpdateListenerPosition() {
  int32_t vx = 0;
  int32_t vy = 0;
  m_pViewport->GetViewPosition(vx, vy);
  const CPoint c(vx + m_nViewWidth / 2, vy + m_nViewHeight / 2);
  auto explored = [this](const CPoint& p) { return m_visionMap.IsCellExplored(m_visionMap.GetCellIndex(p)); };
  bool heard = explored(c);
  constexpr int32_t kStep = CAreaVisionMap::kCellSize;
  for (int32_t i = 0; !heard && i < m_nViewWidth / kStep; ++i) heard = explored(CPoint(vx + 16 + i * kStep, c.y));
  for (int32_t i = 0; !heard && i < m_nViewHeight / kStep; ++i) heard = explored(CPoint(c.x, vy + 16 + i * kStep));
  if (m_pSongMixer == nullptr) return;
  if (heard)
    m_pSongMixer->SetListenerPosition(c.x, c.y, 0);
  else
    m_pSongMixer->SetListenerPosition(-1, -1, 0);
}

void CNetMessageBattleSong::Marshal(std::vector<uint8_t>& payload) const {
  payload = vortan::payload::WriteRefOnly(m_targetId, false);
}

bool CNetMessageBattleSong::Unmarshal(std::span<const uint8_t> packet) {
  if (!vortan::payload::ReadRefOnly(packet, vortan::payload::TargetRule::kRequired, m_targetId)) return false;
  m_nRunner = m_targetId;
  m_callerId = -1;
  return true;
}

void CNetMessageBattleSong::Run() {
  CAreaObject* runner = vortan::ResolveObject(m_nRunner);
  if (runner != nullptr && runner->m_pArea != nullptr) runner->m_pArea->SetSong(3, 3, 0);
}

void CGameArea::PostBattleNotice() {
  ++m_nBattleNotices;
  if (CNetMessageQueue* q = MessageQueue()) q->Add(std::make_unique<CNetMessageBattleSong>(m_nScriptRunner));
}

namespace {

// The area's name stands in the rule table "MastArea": among its column
// names, row names or cells.
bool IsListedMasterArea(const CResRef& name) {
  const CGameRules* rules = vortan::GetActiveRules();
  if (rules == nullptr || !name.IsValid()) return false;
  CPoint at;
  return rules->Table(RuleTable::MastArea).Find(name.ToString(), at, 1);
}

// The ambience of time t: the day or night sound, or the cross-fade's level
// at dawn and dusk (each 4500 ticks long).
void SetUpAmbienceForTime(CGameArea& area, uint32_t time, int32_t flag) {
  area.SetWeatherSoundLevel(area.m_nSoundLevel);
  const uint32_t t = time % CGameArea::kTicksPerDay;
  if (t >= kDayStart && t < kDuskStart)
    area.PlayDayAmbient();
  else if (t >= kDuskStart && t < kNightStart)
    area.FadeAmbientAtDusk(static_cast<uint8_t>(255 - ((t - kDuskStart) * 256 / 4500)), flag);
  else if (t >= kDawnStart && t < kDayStart)
    area.FadeAmbientAtDawn(static_cast<uint8_t>((t - kDawnStart) * 256 / 4500), flag);
  else
    area.PlayNightAmbient();
}

}  // namespace

void CGameArea::OnActivate() {
  CMerGame* game = vortan::GetGame();
  const uint32_t now = game != nullptr ? game->GetWorldTimer().m_gameTime : 0;
  // A master area carries the songs and weather of the areas around it.
  if (game != nullptr && game->m_pMasterArea != this && IsListedMasterArea(m_resRef)) {
    game->m_pMasterArea = this;
    uint16_t fog = 0;
    std::memcpy(&fog, m_header + (0x4E - 0x08), sizeof fog);
    if (fog == 100) m_pViewScreens->StartWeatherForMaster(this, now, true);
    m_pViewScreens->SetWeatherMasterArea(this);
  }
  UpdateListenerPosition();
  // The input state starts afresh.
  m_mouseScreen = m_pViewScreens->GetMousePosition();
  m_nScrollDirection = 0;
  m_nKeyboardScroll = 0;
  m_pViewport->SetScrollState(IAreaViewport::kScrollIdle);
  m_pViewport->RequestRedraw();
  if (!m_pViewScreens->IsWorldPaused() && game != nullptr) {
    game->GetWorldTimer().StopTime();
    if (m_pViewScreens->IsWorldGuiHidden()) m_pViewScreens->HideWorldInterface();
  }
  if (m_pSongMixer != nullptr) m_pSongMixer->SetActiveArea(m_nSlot);
  SetUpAmbienceForTime(*this, now, 0);
  m_pDrawViewport->ApplyTintToVideo();
  SetAreaReverb();
  m_pViewScreens->WeatherAreaChanged(false);
  m_nScrollHold = 8;
  // Music: the song now playing goes on when it is one of the area's battle
  // or special songs; otherwise the song of the time of day starts once the
  // music countdown has run out.
  const int32_t current = m_pSongMixer != nullptr ? m_pSongMixer->GetCurrentSong() : -1;
  const CGameArea* master = game != nullptr ? game->m_pMasterArea : nullptr;
  bool keep = false;
  for (int16_t type : {int16_t(3), int16_t(4), int16_t(2)}) {
    int32_t entry = SongEntry(type);
    if (entry == -1) entry = master != nullptr ? ReadEntry(master->m_songBlock, type) : -1;
    if (entry == -1) entry = -2;
    keep = keep || entry == current;
  }
  const uint32_t t = now % kTicksPerDay;
  if (keep)
    m_nSongType = static_cast<int16_t>(current);
  else if (IsDay(t))
    m_nSongType = 0;
  else if (!IsDawnOrDusk(t))
    m_nSongType = 1;
  if (!keep && GetSongForType(m_nSongType) != current) {
    m_bMusicStarted = 0;
    m_nMusicCountdown = 80;
    if (m_pSongMixer != nullptr) {
      if (current == -1) m_pSongMixer->StartSong(0, 1, 0);
      m_pSongMixer->StartSong(-1, 5, 0);
    }
  }
  m_pViewScreens->LoadAreaMap(this);
}

int32_t CGameArea::SetAreaReverb() {
  // The mixer knows no environment by area name here; the area type picks
  // the preset.
  const uint8_t type = m_areaFlags;
  if (type & 0x20)
    m_nReverbPreset = 6;  // dungeon
  else if (type & 0x10)
    m_nReverbPreset = 0;  // forest
  else if (type & 0x08)
    m_nReverbPreset = 17;  // city
  else if (!(type & 0x01))
    m_nReverbPreset = 5;  // not outdoors
  else
    m_nReverbPreset = 0;
  return m_nReverbPreset;
}

void CGameArea::AddLoadProgress(int32_t amount, bool start) {
  const uint32_t now = static_cast<uint32_t>(vortan::ClockMilliseconds());
  uint32_t& redraw = m_progressTimers[0];
  uint32_t& message = m_progressTimers[1];
  if (start) {
    redraw = now - 250;
    message = now - 5000;
  }
  const vortan::GameServices services = vortan::CurrentGameServices();
  if (services.progress == nullptr) return;
  services.progress->m_a += amount;
  if (now - message >= 1000) {
    message = now;
    if (vortan::GetAppHost().IsMultiplayer() && services.handler != nullptr)
      services.handler->SendProgress(*services.progress);
  }
  if (now - redraw >= 250) {
    if (m_pSongMixer != nullptr) m_pSongMixer->UpdateMusic();
    ++m_nProgressRedraws;
    redraw = now;
  }
}
