// The sound object seam: it remembers its making and counts its plays.
#include "audio/Sound.h"

CSound::CSound(const char* resource, int32_t range, int32_t channel, int32_t setting1, int32_t setting2,
               int32_t setting3)
    : m_resource(resource ? resource : ""), m_range(range), m_channel(channel),
      m_settings{setting1, setting2, setting3} {}

bool CSound::Play(int32_t) {
  ++m_playCount;
  return true;
}
