// The mixer's implementation: the device, the voices, the sound lists, the channels' running state and the songs.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/SoundMixer.h"

// Everything the mixer keeps behind its handle, and the voice steps that
// only the mixer takes.
class CSoundMixerImp {
 public:
  explicit CSoundMixerImp(CSoundMixer* owner) : m_owner(owner) {}

  // Deletes a voice's names (its sound's, or its own when orphaned) and
  // gives an orphaned voice's dimming back.
  void DeleteVoice(CSoundVoice& voice);
  // A looping sound waits at the head of the suspended list.
  void Suspend(CSound* sound);
  // Removes voices that no longer play or belong to another area.
  void DropIdleVoices();
  void ServiceMusic();

  struct SongPosition {
    int32_t song, entry, offset;
  };

  CSoundMixer* m_owner;
  void* m_pDevice = nullptr;
  void* m_pContext = nullptr;
  uint64_t m_nOpenedAtMs = 0;
  bool m_bSoundUp = false;
  bool m_bRefreshing = false;
  bool m_bAllocating = false;
  bool m_bStopping = false;
  bool m_bLoopingGuard = false;
  int32_t m_nActiveArea = 0;
  int32_t m_nDimCount = 0;
  int32_t m_nMaxVoices = 8;
  int32_t m_listenerPos[3] = {0, 0, 0};
  // The fourth word of the listener vector the suspension code keeps.
  float m_listenerExtra = 0;
  std::vector<CSoundVoice> m_voices;  // newest first
  std::vector<CSound*> m_suspended;   // head first
  std::vector<CSound*> m_looping;
  std::vector<CSoundImp*> m_queues[CSoundMixer::kChannels];
  int32_t m_channelEffective[CSoundMixer::kChannels] = {};
  bool m_channelDimmed[CSoundMixer::kChannels] = {};
  int32_t m_channelDimAmount[CSoundMixer::kChannels] = {};
  SoundPlayObserver m_playObserver;

  // Songs.
  bool m_bMusicEnabled = false;
  int32_t m_nSongCount = 0;
  int32_t m_nLastSong = -1;
  int32_t m_nSavedMusicVolume = 0;
  std::vector<SongPosition> m_songPositions;
};
