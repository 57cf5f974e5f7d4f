// CAreaAmbientSound: a looping or periodic sound of an area during the hours of its schedule, and its 212-byte record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "area/AreaRecordBlocks.h"
#include "area/objects/AreaObject.h"
#include "audio/Sound.h"

// The ambient-sound record of the area file. Bytes the fields do not name
// are kept as read; the writer puts back the fields the game may change.
struct AmbientSoundRecord {
  static constexpr size_t kSize = 212;
  static constexpr size_t kMaxSounds = 10;
  static constexpr size_t kName = 0x00, kX = 0x20, kY = 0x22, kRadius = 0x24, kPitchVariance = 0x28,
                          kVolumeVariance = 0x2C, kVolume = 0x2E, kSounds = 0x30, kSoundCount = 0x80,
                          kInterval = 0x84, kVariation = 0x88, kSchedule = 0x8C, kFlags = 0x90, kTail = 0x94;
  static_assert(kTail + 64 == kSize);
  static constexpr uint32_t kFlagEnabled = 0x1, kFlagLooping = 0x2, kFlagWholeArea = 0x4, kFlagRandomOrder = 0x8,
                            kFlagLowMemory = 0x10;

  std::array<uint8_t, kSize> raw{};
  std::string name;
  uint16_t x = 0, y = 0, radius = 0;
  int32_t pitchVariance = 0;
  uint16_t volumeVariance = 0, volume = 0;
  std::array<std::string, kMaxSounds> sounds;
  uint16_t soundCount = 0;
  uint32_t interval = 0, variation = 0, schedule = 0, flags = 0;

  // False (and nothing changed) with fewer than kSize bytes.
  bool Read(std::span<const uint8_t> bytes);
  // The kept bytes with volume, variation and flags as they are now.
  std::array<uint8_t, kSize> Write() const;
  // The sound count as used: at most the record's ten names.
  size_t CountedSounds() const { return soundCount > kMaxSounds ? kMaxSounds : soundCount; }
};

// An ambient sound (type 0x10) in draw list 1. Its work happens in its frame
// check, which always answers false so the area never runs its update. It
// plays one looping sound (one name and the looping flag) or, every
// interval, one of its names; with the whole-area flag unpositioned.
class CAreaAmbientSound : public CAreaObject {
 public:
  static constexpr uint32_t kScheduleDaytime = 0x3FFC0, kScheduleDaytimeFixed = 0x3FFF80;
  static constexpr uint32_t kScheduleNight = 0xFFFC003F, kScheduleNightFixed = 0xFFC0007F;

  explicit CAreaAmbientSound(const AmbientSoundRecord& record);
  ~CAreaAmbientSound() override;
  // Null with fewer than 212 bytes.
  static std::unique_ptr<CAreaAmbientSound> FromBytes(std::span<const uint8_t> bytes);
  // Registers, names, stores the area variable of its name and places it at
  // (x, y) in list 1. False (nothing kept) when it cannot be registered; the
  // caller deletes it.
  bool AttachToArea(CGameArea* area);
  // Builds and attaches one; null (and nothing left) when the bytes are
  // short or registration fails.
  static CAreaAmbientSound* Create(CGameArea* area, std::span<const uint8_t> bytes);

  // The area writer's copy of the record.
  std::array<uint8_t, AmbientSoundRecord::kSize> WriteAreaRecord() const { return m_record.Write(); }
  // The record as the area file takes it.
  bool WriteAreaRecord(CAreaRecordBlocks& out) override {
    const auto r = WriteAreaRecord();
    out.record.assign(r.begin(), r.end());
    return true;
  }
  void WriteRecord(uint8_t* out) const;
  const AmbientSoundRecord& GetRecord() const { return m_record; }

  void SetActive(bool on);
  bool CanSaveGame(uint32_t& outStrref, uint8_t, uint8_t) override {
    outStrref = uint32_t(-1);
    return true;
  }
  bool AdvanceTime(uint32_t) override { return true; }
  void RemoveFromArea() override { RemoveAndDestroy(); }
  bool CanUpdateThisFrame(bool timeRunning, uint32_t frameCounter) const override;
  // The work of a frame check (the const entry runs it on this object).
  void Step(bool timeRunning, uint32_t frameCounter);

  bool IsLooping() const { return m_looping; }
  bool IsPlaying() const { return m_playing; }
  int64_t GetInterval() const { return m_interval; }
  int64_t GetCount() const { return m_count; }
  uint8_t GetLastIndex() const { return m_lastIndex; }
  uint32_t GetSchedule() const { return m_schedule; }
  bool IsScheduledAt(uint32_t gameTime) const;
  CSound& GetLoopSound() { return m_loopSound; }
  CSound& GetPeriodicSound() { return m_periodicSound; }

 private:
  bool DroppedByLowMemory() const;
  void NewInterval();
  void PlayPeriodic();
  int32_t SoundAreaSlot() const;

  AmbientSoundRecord m_record;
  CSound m_loopSound;
  // The periodic sound reuses one object: a start restarts it with the
  // chosen name.
  CSound m_periodicSound;
  bool m_looping = false;
  bool m_playing = false;
  int64_t m_interval = 0;
  int64_t m_count = 0;
  uint8_t m_lastIndex = 0;
  uint32_t m_schedule = 0;
};
