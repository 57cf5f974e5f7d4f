// The movie resource: a WebM file decoded frame by frame into one texture, with its sound on its own OpenAL source.
#pragma once

#include <cstdint>

#include "framework/resources/CResource.h"

struct CWbmDecoderState;

namespace vortan {
// Makes an OpenAL context current (true when one is). The program installs
// the audio layer's call (audio/MovieAudioSeam.h); without one, movies play
// silently, so the resources stay below the audio library.
using MovieSoundContextCall = bool (*)();
void SetMovieSoundContext(MovieSoundContextCall call);
}  // namespace vortan

// A movie held as a resource (type 1023, "wbm"): one VP8 video track, an
// optional VP8 alpha channel and an optional Vorbis sound track. Screens,
// menu items and area animations show it inside a rectangle: they call
// UpdateFrame when the frame delay has run out and Draw every frame. Parsing
// indexes the file and sets up the decoders, the texture and the sound
// source; unloading (a renderer reset, for one) frees all of it and the next
// demand starts the movie over.
class CWbmResource : public CResource {
 public:
  CWbmResource() = default;
  ~CWbmResource() override;

  bool Parse(uint8_t* data) override;
  void OnUnload() override;

  void OpenStream();
  void CloseStream();
  // True when this call decoded a video frame.
  bool UpdateFrame();
  void Draw();

  void SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void SetGreyscale(bool grey) { m_bGrey = grey; }
  void SetLoop(bool loop) { m_bLoop = loop; }
  void SetVolume(float gain);
  void SetScroll(bool scroll, float stepX, float stepY);
  void SetBlendMode(int32_t mode) { m_nBlendMode = mode; }

  // Display width and height; 0, 0 without a decoder state.
  void GetVideoSize(int32_t& width, int32_t& height) const;
  int32_t GetReadyFrameCount() const;
  uint32_t GetFrameDelay() const { return m_nFrameDelay; }
  bool IsFinished() const { return m_bFinished != 0; }
  int32_t GetTextureSlot() const { return m_nTexture; }
  bool IsYuvMode() const { return m_bYuvMode != 0; }
  float GetScrollX() const { return m_fScrollX; }
  float GetScrollY() const { return m_fScrollY; }
  // The OpenAL source of the sound (0 without one).
  uint32_t GetSoundSource() const;

 private:
  bool UpdateFrameOnce(bool mayRestart);
  void DecodeVideo(uint32_t packetIndex);
  void DecodeAudio(uint32_t packetIndex);
  bool SetUpVorbis();
  void QueueSamples();

  CWbmDecoderState* m_pState = nullptr;
  uint64_t m_nStartTime = 0;   // clock milliseconds; 0 = not started
  uint32_t m_nFrameDelay = 0;  // milliseconds until the frame just decoded is due
  uint8_t m_bFinished = 0;
  uint8_t m_bLoop = 0;
  int32_t m_nLeft = 0, m_nTop = 0, m_nRight = 0, m_nBottom = 0;
  int32_t m_nTexture = 0;
  uint8_t m_bGrey = 0;
  uint8_t m_bScroll = 0;
  int32_t m_nBlendMode = 0;
  uint8_t m_bYuvMode = 0;
  float m_fScrollStepX = 0, m_fScrollStepY = 0;
  float m_fScrollX = 0, m_fScrollY = 0;
};
