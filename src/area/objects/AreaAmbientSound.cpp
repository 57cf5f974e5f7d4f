// The ambient sound: its record, building, the schedule and the looping and periodic sounds of its frame check.
#include "area/objects/AreaAmbientSound.h"

#include <algorithm>

#include "area/GameArea.h"
#include "area/objects/AmbientWorld.h"
#include "area/objects/RecordFields.h"
#include "framework/core/ByteReader.h"
#include "framework/core/SharedHelpers.h"
#include "game/ObjectRegistrySeam.h"

using namespace vortan::records;

bool AmbientSoundRecord::Read(std::span<const uint8_t> bytes) {
  vortan::ByteReader r(bytes);
  std::array<uint8_t, kSize> buf{};
  // Input that is too short fails here, before any member has changed.
  if (!r.bytes(buf.data(), kSize)) return false;
  raw = buf;
  const uint8_t* p = raw.data();
  name = FieldText(p + kName, 32);
  x = Get16(p + kX);
  y = Get16(p + kY);
  radius = Get16(p + kRadius);
  pitchVariance = int32_t(Get32(p + kPitchVariance));
  volumeVariance = Get16(p + kVolumeVariance);
  volume = Get16(p + kVolume);
  for (size_t i = 0; i < kMaxSounds; ++i) sounds[i] = FieldText(p + kSounds + 8 * i, 8);
  soundCount = Get16(p + kSoundCount);
  interval = Get32(p + kInterval);
  variation = Get32(p + kVariation);
  schedule = Get32(p + kSchedule);
  flags = Get32(p + kFlags);
  return true;
}

std::array<uint8_t, AmbientSoundRecord::kSize> AmbientSoundRecord::Write() const {
  // Starts from the bytes as read, so fields the code does not interpret survive. Only the three
  // fields that the constructor or SetActive can alter are written back: a volume read as 130 is
  // saved as 100, while a change to any other member would be lost.
  std::array<uint8_t, kSize> out = raw;
  Put16(out.data() + kVolume, volume);
  Put32(out.data() + kVariation, variation);
  Put32(out.data() + kFlags, flags);
  return out;
}

CAreaAmbientSound::CAreaAmbientSound(const AmbientSoundRecord& record)
    : CAreaObject(kTypeAmbientSound), m_record(record) {
  // The rotation must come before the comparisons below, because the masks are matched against the
  // rotated form, in which bit h stands for hour h. The record keeps the schedule as read.
  m_schedule = RotateSchedule(m_record.schedule);
  // The two day-time masks the data uses stop an hour early and start an
  // hour late: they are widened to what the schedule means.
  if (m_schedule == kScheduleDaytime) m_schedule = kScheduleDaytimeFixed;
  if (m_schedule == kScheduleNight) m_schedule = kScheduleNightFixed;
  if (m_record.volume > 100) m_record.volume = 100;
  // A loop needs exactly one sound. With more, the flag is cleared below and the object plays
  // periodically.
  m_looping = m_record.soundCount == 1 && (m_record.flags & AmbientSoundRecord::kFlagLooping) != 0;
  if (!m_looping) {
    m_record.flags &= ~AmbientSoundRecord::kFlagLooping;
    // Capping the variation at half the interval keeps the wait from going negative. An interval
    // of 10 with a variation of 8 is cut to 5, so the base in NewInterval is 10 - 5 = 5. This must
    // happen before NewInterval runs.
    m_record.variation = std::min(m_record.variation, m_record.interval / 2);
    m_count = 0;
    NewInterval();
    m_lastIndex = uint8_t(m_record.CountedSounds());
  } else if (!DroppedByLowMemory()) {
    m_loopSound.SetResRef(CResRef(m_record.sounds[0].c_str()));
    m_loopSound.SetLooping(1);
    if (!(m_record.flags & AmbientSoundRecord::kFlagWholeArea)) m_loopSound.SetRange(m_record.radius);
    m_loopSound.SetPitchVariance(m_record.pitchVariance);
    m_loopSound.SetVolume(m_record.volume);
    m_loopSound.SetVolumeVariance(m_record.volumeVariance);
  }
  m_pos = CPoint{m_record.x, m_record.y};
}

CAreaAmbientSound::~CAreaAmbientSound() {
  // Without this the loop could play on after its object is gone.
  if (m_playing) m_loopSound.Stop();
}

std::unique_ptr<CAreaAmbientSound> CAreaAmbientSound::FromBytes(std::span<const uint8_t> bytes) {
  AmbientSoundRecord rec;
  if (!rec.Read(bytes)) return nullptr;
  return std::make_unique<CAreaAmbientSound>(rec);
}

// Registration comes first because the area variable stores the object's ID under the sound's
// name. If no ID is given out, neither the name nor the area is touched.
bool CAreaAmbientSound::AttachToArea(CGameArea* area) {
  int32_t id = -1;
  CObjectRegistry::Add(id, this);
  if (id == -1) return false;
  m_objectSpec.m_name = CString(m_record.name.c_str());
  GetAmbientWorld().SetAreaVariable(area, m_record.name, m_id);
  CAreaObject::AddToArea(area, CPoint{m_record.x, m_record.y}, 0, 1);
  return true;
}

CAreaAmbientSound* CAreaAmbientSound::Create(CGameArea* area, std::span<const uint8_t> bytes) {
  auto sound = FromBytes(bytes);
  // On failure the unique_ptr destroys the object. On success it is released, so the returned
  // pointer is no longer owned here.
  if (!sound || !sound->AttachToArea(area)) return nullptr;
  return sound.release();
}

void CAreaAmbientSound::WriteRecord(uint8_t* out) const {
  auto rec = m_record.Write();
  std::copy(rec.begin(), rec.end(), out);
}

void CAreaAmbientSound::SetActive(bool on) {
  // Switching on only sets the flag; a later Step starts the sound if the schedule allows.
  if (on) {
    m_record.flags |= AmbientSoundRecord::kFlagEnabled;
    return;
  }
  // The loop must be stopped here, since Step returns early for a disabled object and would never
  // reach its own stop.
  if (m_playing) {
    m_loopSound.Stop();
    m_playing = false;
    GetAmbientWorld().NoteSoundStopped(m_id, m_record.sounds[0]);
  }
  m_record.flags &= ~AmbientSoundRecord::kFlagEnabled;
}

bool CAreaAmbientSound::IsScheduledAt(uint32_t gameTime) const {
  // The hour is within 0..23, because a day of 108000 is divided by 4500. Time 2250 already counts
  // as hour 1: (2250 + 2250) / 4500.
  return ((m_schedule >> AmbientHourOfTime(gameTime)) & 1) != 0;
}

bool CAreaAmbientSound::DroppedByLowMemory() const {
  const IAmbientWorld& w = GetAmbientWorld();
  // The second option drops every ambient sound, the first only those whose record carries the
  // low-memory flag.
  if (w.GetOption(AmbientOption::kLowMemSounds2)) return true;
  return (m_record.flags & AmbientSoundRecord::kFlagLowMemory) && w.GetOption(AmbientOption::kLowMemSounds1);
}

int32_t CAreaAmbientSound::SoundAreaSlot() const { return m_pArea != nullptr ? m_pArea->m_nSlot : CSound::kNoArea; }

void CAreaAmbientSound::NewInterval() {
  const int64_t variation = m_record.variation;
  // Worked out in 64 bits because doubling a large 32-bit variation would overflow, then limited
  // to what RandomRange's int can take. Interval 10 and variation 2 give a span of 5 on a base of
  // 8; the sum is then multiplied by 15 to count steps.
  const int64_t span = std::min<int64_t>(2 * variation + 1, INT32_MAX);
  m_interval = (int64_t(m_record.interval) - variation + RandomRange(int(span))) * 15;
}

bool CAreaAmbientSound::CanUpdateThisFrame(bool timeRunning, uint32_t frameCounter) const {
  // The per-frame work is done inside this query, and false is returned whatever happened. Because
  // of the cast, the object must not have been defined const.
  const_cast<CAreaAmbientSound*>(this)->Step(timeRunning, frameCounter);
  return false;
}

void CAreaAmbientSound::Step(bool timeRunning, uint32_t frameCounter) {
  if (!CAreaObject::CanUpdateThisFrame(timeRunning, frameCounter)) return;
  if (!(m_record.flags & AmbientSoundRecord::kFlagEnabled)) return;
  IAmbientWorld& w = GetAmbientWorld();
  const bool active = IsScheduledAt(w.GetGameTime());
  const bool wholeArea = (m_record.flags & AmbientSoundRecord::kFlagWholeArea) != 0;
  if (m_looping) {
    // The schedule is tested before m_playing, so a running loop is stopped when its hours end and
    // can start again when they return.
    if (!active) {
      if (m_playing) {
        m_loopSound.Stop();
        m_playing = false;
        w.NoteSoundStopped(m_id, m_record.sounds[0]);
      }
      return;
    }
    // Low memory and combat only prevent a start; a loop that is already playing goes on until its
    // schedule ends or it is switched off.
    if (m_playing || DroppedByLowMemory()) return;
    if (w.GetOption(AmbientOption::kDisablePlacedSoundsDuringCombat) && w.GetCombatCount(m_pArea) > 0) return;
    m_loopSound.SetChannel(wholeArea ? 1 : 16, SoundAreaSlot());
    if (wholeArea)
      m_loopSound.Play(0);
    else
      m_loopSound.PlayAt(m_record.x, m_record.y, 0, 0);
    m_playing = true;
    w.NoteSound({m_id, m_record.sounds[0], wholeArea ? 1 : 16, !wholeArea, m_record.x, m_record.y,
                 wholeArea ? 0 : int32_t(m_record.radius), int32_t(m_record.volume), true});
    return;
  }
  if (!active) return;
  // The old value is compared, so with an interval of 120 the sound comes on the 121st counted
  // step. Steps outside the schedule or while disabled do not count; the counter waits and goes on
  // from where it was.
  const int64_t before = m_count++;
  if (before != m_interval) return;
  PlayPeriodic();
  // A new wait is drawn even if PlayPeriodic played nothing, so a dropped sound is not retried on
  // the next step.
  NewInterval();
  m_count = 0;
}

void CAreaAmbientSound::PlayPeriodic() {
  IAmbientWorld& w = GetAmbientWorld();
  const size_t count = m_record.CountedSounds();
  // No names: nothing to choose from (the index would divide by zero).
  if (count == 0) return;
  const bool lowMemory = DroppedByLowMemory();
  size_t index;
  if (m_record.flags & AmbientSoundRecord::kFlagRandomOrder) {
    // Random order gives up before picking, so m_lastIndex stays as it was. In fixed order the
    // index still advances below although the sound is dropped.
    if (lowMemory) return;
    index = size_t(RandomRange(int(count)));
  } else {
    // m_lastIndex starts as the number of sounds. With three of them the first pick is (3 + 1) % 3
    // = 1, followed by 2, 0 and 1 again.
    index = (size_t(m_lastIndex) + 1) % count;
  }
  m_lastIndex = uint8_t(index);
  const bool combat =
      w.GetOption(AmbientOption::kDisablePlacedSoundsDuringCombat) && w.GetCombatCount(m_pArea) > 0;
  const bool dropped = lowMemory || combat;
  const bool wholeArea = (m_record.flags & AmbientSoundRecord::kFlagWholeArea) != 0;
  // A dropped sound gets an empty name, which replaces the previous resource in m_periodicSound;
  // the function then returns before playing or noting anything.
  const std::string name = dropped ? std::string() : m_record.sounds[index];
  m_periodicSound.SetResRef(CResRef(name.c_str()));
  m_periodicSound.SetChannel(17, SoundAreaSlot());
  if (!wholeArea) m_periodicSound.SetRange(m_record.radius);
  m_periodicSound.SetPitchVariance(m_record.pitchVariance);
  m_periodicSound.SetVolume(m_record.volume);
  m_periodicSound.SetVolumeVariance(m_record.volumeVariance);
  if (dropped) return;
  if (wholeArea)
    m_periodicSound.Play(1);
  else
    m_periodicSound.PlayAt(m_record.x, m_record.y, 0, 1);
  w.NoteSound({m_id, name, 17, !wholeArea, m_record.x, m_record.y, wholeArea ? 0 : int32_t(m_record.radius),
               int32_t(m_record.volume), false});
}
