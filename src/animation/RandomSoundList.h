// CRandomSoundList: the sounds of one animation sequence, one of which is picked at random each time it starts.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/Sound.h"
#include "framework/core/CResRef.h"
#include "framework/core/Geometry.h"

namespace vortan {

// What a list needs of the creature it plays at: its sound channel (7 plus
// the party slot for party members, 13 otherwise), its area and position,
// and its selection request, which PlaySequenceSound serves and clears.
struct SoundSpot {
  int32_t channel = 13;
  int32_t area = CSound::kNoArea;
  CPoint position;
  bool selectionRequest = false;
};

// One entry: a WAV name and the frame of the sequence at which it plays.
struct AnimationSoundEntry {
  CResRef name;
  int32_t frame = 0;
};

// How a list plays its entry; the real one makes a CSound. Tests replace it
// to watch what would play.
class IAnimationSoundPlayer {
 public:
  virtual ~IAnimationSoundPlayer() = default;
  virtual void Play(const CResRef& name, int32_t channel, int32_t area, const CPoint& position) = 0;
};
// The player in force (never null); null restores the CSound one.
IAnimationSoundPlayer& AnimationSoundPlayer();
void SetAnimationSoundPlayer(IAnimationSoundPlayer* player);

}  // namespace vortan

// The entries of one sequence and the one picked last. Each pick clears the
// played flag, so an entry plays at most once per pick.
class CRandomSoundList {
 public:
  CRandomSoundList() = default;
  virtual ~CRandomSoundList() = default;
  CRandomSoundList(const CRandomSoundList&) = delete;
  CRandomSoundList& operator=(const CRandomSoundList&) = delete;

  void PickRandom();
  // Plays the current entry when it is due on `frame` (-1: whatever its
  // frame); true once it has played since the pick.
  bool PlayAtSprite(int32_t frame, const vortan::SoundSpot& creature);

  // Entry i, appending empty entries until it exists.
  vortan::AnimationSoundEntry& EntryAt(size_t i);
  bool IsEmpty() const { return m_entries.empty(); }
  size_t GetCount() const { return m_entries.size(); }
  const vortan::AnimationSoundEntry* Current() const { return m_current < 0 ? nullptr : &m_entries[size_t(m_current)]; }

  std::vector<vortan::AnimationSoundEntry> m_entries;
  int32_t m_current = -1;  // index of the entry picked; -1 none
  int32_t m_played = 0;
  uint8_t m_channel = 14;
};
