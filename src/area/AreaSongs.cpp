// CGameArea's songs and day and night ambience: the song of a type from the
// area's song block, switching the song, the two ambient channels' cross-fade
// and the sound listener.
#include <cstring>

#include "area/GameArea.h"
#include "audio/SoundMixer.h"
#include "game/MerGame.h"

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
    if (notify) ++m_nBattleNotices;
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
}

void CGameArea::PlayNightAmbient() {
  m_ambientSounds[0].Stop();
  StartAmbient(1, ReadVolume(m_songBlock, kNightAmbientVolume));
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
  (void)flag;  // the viewport's dawn tint arrives with its lighting
  FadeAmbient(level, 0);
}

void CGameArea::FadeAmbientAtDusk(uint8_t level, int32_t flag) {
  (void)flag;
  FadeAmbient(level, 1);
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
