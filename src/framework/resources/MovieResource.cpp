// The movie resource: demux index, VP8 colour and alpha decoders, Vorbis sound through 60 OpenAL buffers.
#include "framework/resources/MovieResource.h"

#include <AL/al.h>
#include <libyuv/convert_argb.h>
#include <libyuv/planar_functions.h>
#include <vorbis/codec.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include <cmath>
#include <vector>

#include "framework/core/Clock.h"
#include "framework/core/Log.h"
#include "framework/resources/MovieDraw.h"
#include "framework/resources/WebmDemux.h"

namespace {
constexpr int kSoundBuffers = 60;
constexpr long kDecodeDeadline = 200;
constexpr int32_t kLinearFilter = 0x2601;
constexpr int32_t kRepeatWrap = 1;
vortan::MovieSoundContextCall g_soundContext = nullptr;
}  // namespace

// Parse asks this call once while setting up the sound, so it has to be installed before a movie
// is parsed; a movie parsed earlier stays silent until its next parse.
void vortan::SetMovieSoundContext(MovieSoundContextCall call) { g_soundContext = call; }

// Everything that exists only while the movie is parsed.
struct CWbmDecoderState {
  // The stream: the resident bytes and the index over them; `position` is
  // the next packet.
  uint64_t position = 0;
  // Borrowed, not freed here. A looping movie opens the index over these bytes again, so they must
  // stay valid until OnUnload.
  const uint8_t* data = nullptr;
  uint64_t size = 0;
  vortan::WebmDemux demux;
  bool streamOpen = false;
  // Video parameters.
  uint32_t width = 0, height = 0, displayWidth = 0, displayHeight = 0;
  uint32_t cropTop = 0, cropBottom = 0, cropLeft = 0, cropRight = 0;
  uint32_t alphaMode = 0;
  vpx_codec_ctx_t video{};
  vpx_codec_ctx_t alpha{};
  bool videoOpen = false, alphaOpen = false;
  std::vector<uint8_t> frame;
  std::vector<uint8_t> alphaPlane;
  // Frames decoded in the current pass; OpenStream sets it back to 0.
  int32_t decodedFrames = 0;
  // Sound.
  vorbis_info info{};
  vorbis_comment comment{};
  vorbis_dsp_state dsp{};
  vorbis_block block{};
  bool vorbisReady = false;
  bool vorbisFailed = false;
  int64_t packetCount = 0;
  ALuint buffers[kSoundBuffers] = {};
  ALuint source = 0;
  bool soundOpen = false;
  // Index in `buffers` of the next one to fill; the array is used as a ring.
  int32_t nextBuffer = 0;
  uint64_t audioTrack = 0, videoTrack = 0;
  std::vector<int16_t> samples;
};

CWbmResource::~CWbmResource() { OnUnload(); }

// Builds the state, opens the stream, then makes the texture and the sound source. A failed stream
// fails the parse, while failed sound only leaves soundOpen false.
bool CWbmResource::Parse(uint8_t* data) {
  OnUnload();
  m_pState = new CWbmDecoderState();
  CWbmDecoderState& s = *m_pState;
  // Both structures are initialised before anything can fail, because OnUnload clears them
  // whenever a state exists.
  vorbis_info_init(&s.info);
  vorbis_comment_init(&s.comment);
  s.data = data;
  OpenStream();
  if (!s.streamOpen) {
    OnUnload();
    return false;
  }

  vortan::MovieDrawTarget& target = vortan::TheMovieDrawTarget();
  // With free texture sizes the planes are uploaded as they are into a one-byte texture and the
  // draw program turns them into colour; otherwise each frame is converted to 32-bit pixels on the
  // CPU.
  m_bYuvMode = target.SupportsNPOTTextures() ? 1 : 0;
  bool hasAlpha = s.alphaMode != 0;
  m_nTexture = target.CreateTexture(kLinearFilter, m_bYuvMode != 0, kRepeatWrap, hasAlpha);
  target.BindTexture(m_nTexture);
  int32_t w = static_cast<int32_t>(s.width), h = static_cast<int32_t>(s.height);
  if (hasAlpha) {
    target.TexImage2D(w, h, nullptr, true);
    s.alphaPlane.assign(static_cast<size_t>(s.width) * s.height, 0);
  }
  // The extra half height holds the two chroma planes. A 640x480 movie needs 640 * 720 = 460800
  // bytes in YUV mode and 640 * 480 * 4 = 1228800 as 32-bit pixels.
  size_t pixels = m_bYuvMode ? static_cast<size_t>(s.width) * (s.height + s.height / 2)
                             : static_cast<size_t>(s.width) * s.height;
  target.TexImage2D(w, m_bYuvMode ? h + h / 2 : h, nullptr, false);
  s.frame.assign(pixels * (m_bYuvMode ? 1 : 4), 0);

  // A movie without a sound device still plays its pictures.
  if (g_soundContext && g_soundContext()) {
    // Discards an error left by earlier OpenAL calls, which the check below would otherwise take
    // for a failure of alGenBuffers.
    alGetError();
    alGenBuffers(kSoundBuffers, s.buffers);
    if (alGetError() == AL_NO_ERROR) {
      alGenSources(1, &s.source);
      if (alGetError() == AL_NO_ERROR) {
        alSourcef(s.source, AL_PITCH, 1.0f);
        alSourcei(s.source, AL_LOOPING, AL_FALSE);
        s.soundOpen = true;
      } else {
        // soundOpen stays false on this path, so OnUnload will not free the buffers and they have
        // to go here.
        alDeleteBuffers(kSoundBuffers, s.buffers);
        s.source = 0;
      }
    }
  }
  return true;
}

// Runs at parse and again at each loop restart. streamOpen becomes true only on the last line, and
// every failure after the index has opened closes it again, so a false flag means no decoder or
// index is left open.
void CWbmResource::OpenStream() {
  if (!m_pState) return;
  CWbmDecoderState& s = *m_pState;
  s.position = 0;
  s.size = m_size;
  s.streamOpen = false;
  if (!s.demux.Open(s.data, s.size, m_name)) return;
  const vortan::WebmTrack* video = s.demux.LastTrack(vortan::WebmTrack::kVideo);
  const vortan::WebmTrack* audio = s.demux.LastTrack(vortan::WebmTrack::kAudio);
  if (!video || video->codec != "V_VP8") {
    vortan::LogError("Movie %s: no VP8 video track", m_name);
    s.demux.Close();
    return;
  }
  // A frame buffer of this size is allocated at parse: refuse sizes whose
  // buffer could not be addressed or that no VP8 stream can have.
  if (video->width == 0 || video->height == 0 || video->width > 16383 || video->height > 16383) {
    vortan::LogError("Movie %s: video size %ux%u is outside 1 to 16383", m_name, video->width, video->height);
    s.demux.Close();
    return;
  }
  s.videoTrack = video->number;
  // 0 stands for no usable sound; UpdateFrameOnce tests for it before matching packets against
  // this number.
  s.audioTrack = (audio && audio->codec == "A_VORBIS") ? audio->number : 0;
  s.width = video->width;
  s.height = video->height;
  s.displayWidth = video->displayWidth;
  s.displayHeight = video->displayHeight;
  s.cropTop = video->cropTop;
  s.cropBottom = video->cropBottom;
  s.cropLeft = video->cropLeft;
  s.cropRight = video->cropRight;
  s.alphaMode = video->alphaMode;

  vpx_codec_dec_cfg_t cfg{};
  cfg.threads = 1;
  cfg.w = s.width;
  cfg.h = s.height;
  if (vpx_codec_dec_init(&s.video, vpx_codec_vp8_dx(), &cfg, 0) != VPX_CODEC_OK) {
    vortan::LogError("Movie %s: the video decoder could not start", m_name);
    s.demux.Close();
    return;
  }
  s.videoOpen = true;
  if (s.alphaMode) {
    if (vpx_codec_dec_init(&s.alpha, vpx_codec_vp8_dx(), &cfg, 0) != VPX_CODEC_OK) {
      vortan::LogError("Movie %s: the alpha decoder could not start", m_name);
      // The colour decoder is already running here, so the full CloseStream is needed rather than
      // closing the index alone.
      CloseStream();
      return;
    }
    s.alphaOpen = true;
  }
  s.nextBuffer = 0;
  s.packetCount = 0;
  s.decodedFrames = 0;
  s.streamOpen = true;
}

// Ends only the stream half of the state: index and video decoders. Texture, OpenAL objects and
// Vorbis decoder stay for the next pass. The flags make a second call harmless.
void CWbmResource::CloseStream() {
  if (!m_pState) return;
  CWbmDecoderState& s = *m_pState;
  if (s.videoOpen) vpx_codec_destroy(&s.video);
  if (s.alphaOpen) vpx_codec_destroy(&s.alpha);
  s.videoOpen = s.alphaOpen = false;
  s.demux.Close();
  s.streamOpen = false;
}

void CWbmResource::OnUnload() {
  if (m_pState) {
    CWbmDecoderState& s = *m_pState;
    if (s.soundOpen) {
      // OpenAL refuses to delete a buffer that is still attached to a source, so the source is
      // stopped, emptied and deleted before the buffers are.
      alSourceStop(s.source);
      alSourcei(s.source, AL_BUFFER, 0);
      ALint processed = 0;
      alGetSourcei(s.source, AL_BUFFERS_PROCESSED, &processed);
      ALuint drop[kSoundBuffers];
      if (processed > 0) alSourceUnqueueBuffers(s.source, processed > kSoundBuffers ? kSoundBuffers : processed, drop);
      alDeleteSources(1, &s.source);
      alDeleteBuffers(kSoundBuffers, s.buffers);
      s.soundOpen = false;
    }
    if (s.vorbisReady) {
      // The block refers to the dsp state and the dsp state to the info, so they are cleared in
      // that order, the info last.
      vorbis_block_clear(&s.block);
      vorbis_dsp_clear(&s.dsp);
    }
    vorbis_comment_clear(&s.comment);
    vorbis_info_clear(&s.info);
    // A slot number has meaning only for the target that created it, so the target in use must be
    // the same at parse and at unload.
    if (m_nTexture) vortan::TheMovieDrawTarget().DeleteTexture(m_nTexture);
    m_nTexture = 0;
    CloseStream();
    delete m_pState;
    m_pState = nullptr;
  }
  m_parsed = false;
  m_bFinished = 0;
}

bool CWbmResource::UpdateFrame() { return UpdateFrameOnce(true); }

// Consumes one packet per call, picture or sound, and sets the delay from that packet's time. A
// sound packet therefore returns false without the movie having ended.
bool CWbmResource::UpdateFrameOnce(bool mayRestart) {
  if (!m_pState) return false;
  CWbmDecoderState& s = *m_pState;
  if (!s.streamOpen || s.position >= s.demux.Packets().size()) {
    if (!m_bLoop) {
      m_bFinished = 1;
      return false;
    }
    m_bFinished = 0;
    // One restart per call: a movie whose reopened stream holds no packet
    // either would otherwise restart forever.
    if (mayRestart) {
      // The texture, the OpenAL source and the Vorbis decoder survive the restart, so the new pass
      // draws into the same slot.
      CloseStream();
      OpenStream();
      // The new pass's times count from its own first frame, so that it is
      // paced like the first pass.
      m_nStartTime = 0;
      UpdateFrameOnce(false);
    }
    return false;
  }

  // The position advances before decoding, so a packet that cannot be decoded is passed over and
  // not tried again.
  uint32_t index = static_cast<uint32_t>(s.position++);
  const vortan::WebmPacket& packet = s.demux.Packets()[index];
  bool decoded = false;
  if (packet.track == s.videoTrack) {
    // A video packet may yield no frame, for instance when it is damaged or too large, so success
    // is read from the change in the counter.
    int32_t before = s.decodedFrames;
    DecodeVideo(index);
    decoded = s.decodedFrames != before;
  } else if (packet.track == s.audioTrack && s.audioTrack != 0) {
    DecodeAudio(index);
  }

  uint64_t now = vortan::ClockMilliseconds();
  if (m_nStartTime == 0) {
    m_nStartTime = now;
    m_nFrameDelay = 0;
  } else {
    // Packet times count from the start time. With a start of 1000 and a packet at 40 ms, due is
    // 1040: at clock 1010 the delay is 30, at 1050 it is 0. Testing due > now first keeps the
    // unsigned subtraction from wrapping.
    uint64_t due = m_nStartTime + packet.timestampNs / 1000000;
    uint64_t delay = due > now ? due - now : 0;
    m_nFrameDelay = delay > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(delay);
  }
  return decoded;
}

namespace {

// Frames larger than the buffer made at parse (a stream that changes its
// size part-way) are dropped rather than written past it.
bool FrameFits(const vpx_image_t* img, uint32_t width, uint32_t height, const char* name) {
  if (img->fmt == VPX_IMG_FMT_I420 && img->d_w <= width && img->d_h <= height) return true;
  vortan::LogWarn("Movie %s: a %ux%u frame does not fit the %ux%u frame buffer; skipped", name, img->d_w, img->d_h, width,
          height);
  return false;
}

// A key frame states its own size, which may be far beyond the track's;
// such a frame would be dropped after decoding (FrameFits), and decoding it
// first makes the decoder allocate buffers of that size. It is skipped
// before the decoder sees it. Other frames state no size and pass.
bool FrameHeaderFits(const uint8_t* data, uint64_t size, uint32_t width, uint32_t height, const char* name) {
  if (size > 0xFFFFFFFFu) return false;
  vpx_codec_stream_info_t info{};
  // libvpx rejects the structure unless its size is filled in; the peek would then fail for each
  // frame and let it pass unchecked.
  info.sz = sizeof info;
  if (vpx_codec_peek_stream_info(vpx_codec_vp8_dx(), data, static_cast<unsigned>(size), &info) != VPX_CODEC_OK ||
      !info.is_kf)
    return true;
  if (info.w <= width && info.h <= height) return true;
  vortan::LogWarn("Movie %s: a key frame of %ux%u does not fit the %ux%u frame buffer; skipped", name, info.w, info.h,
                  width, height);
  return false;
}

// Brings a scroll offset back into 0 to 1 with a single step: 1.25 becomes 0.25 and -0.25 becomes
// 0.75. That is enough only while a scroll step is no larger than 1 either way.
float WrapOnce(float v) {
  if (v > 1.0f) return v - 1.0f;
  if (v < 0.0f) return v + 1.0f;
  return v;
}

}  // namespace

// Decodes the alpha picture first, then the colour picture, each with its own decoder, and uploads
// what comes out to the movie's texture. Data that is too large or fails to decode is skipped,
// leaving the previous image in the texture.
void CWbmResource::DecodeVideo(uint32_t packetIndex) {
  CWbmDecoderState& s = *m_pState;
  const vortan::WebmPacket& packet = s.demux.Packets()[packetIndex];
  vortan::MovieDrawTarget& target = vortan::TheMovieDrawTarget();
  int32_t w = static_cast<int32_t>(s.width), h = static_cast<int32_t>(s.height);
  for (uint32_t c = 0; c < packet.chunkCount; ++c) {
    const vortan::WebmChunk& chunk = s.demux.Chunks()[packet.firstChunk + c];
    if (s.alphaOpen && packet.hasAlpha && packet.alpha.size > 0 && packet.alpha.size <= 0xFFFFFFFFu &&
        FrameHeaderFits(s.demux.AlphaData(packet), packet.alpha.size, s.width, s.height, m_name)) {
      if (vpx_codec_decode(&s.alpha, s.demux.AlphaData(packet), static_cast<unsigned>(packet.alpha.size), nullptr,
                           kDecodeDeadline) == VPX_CODEC_OK) {
        // The iterator must start at null after each decode call; libvpx uses it to track which
        // frames were handed out.
        vpx_codec_iter_t it = nullptr;
        while (vpx_image_t* img = vpx_codec_get_frame(&s.alpha, &it)) {
          if (!FrameFits(img, s.width, s.height, m_name)) continue;
          // The alpha stream's luma is the alpha value.
          libyuv::CopyPlane(img->planes[0], img->stride[0], s.alphaPlane.data(), w, static_cast<int>(img->d_w),
                            static_cast<int>(img->d_h));
          target.BindTexture(m_nTexture);
          target.TexSubImage2D(0, 0, w, h, s.alphaPlane.data(), true);
        }
      }
    }
    if (chunk.size > 0xFFFFFFFFu) continue;
    if (!FrameHeaderFits(s.demux.ChunkData(chunk), chunk.size, s.width, s.height, m_name)) continue;
    if (vpx_codec_decode(&s.video, s.demux.ChunkData(chunk), static_cast<unsigned>(chunk.size), nullptr,
                         kDecodeDeadline) != VPX_CODEC_OK)
      continue;
    vpx_codec_iter_t it = nullptr;
    while (vpx_image_t* img = vpx_codec_get_frame(&s.video, &it)) {
      if (!FrameFits(img, s.width, s.height, m_name)) continue;
      int fw = static_cast<int>(img->d_w), fh = static_cast<int>(img->d_h);
      target.BindTexture(m_nTexture);
      if (m_bYuvMode) {
        // The three planes lie back to back in the buffer. For 640x480, u starts at 307200 and v
        // at 307200 + 320 * 240 = 384000, and v ends at 460800, the size allocated in Parse. Odd
        // sizes round down in the chroma planes, which keeps them inside that size.
        uint8_t* y = s.frame.data();
        uint8_t* u = y + static_cast<size_t>(w) * h;
        uint8_t* v = u + static_cast<size_t>(w / 2) * (h / 2);
        libyuv::CopyPlane(img->planes[0], img->stride[0], y, w, fw, fh);
        libyuv::CopyPlane(img->planes[1], img->stride[1], u, w / 2, fw / 2, fh / 2);
        libyuv::CopyPlane(img->planes[2], img->stride[2], v, w / 2, fw / 2, fh / 2);
        target.TexSubImage2D(0, 0, w, h, y, false);
        // The chroma planes sit side by side under the luma: for 640x480, u at (0, 480) and v at
        // (320, 480), each 320x240.
        target.TexSubImage2D(0, h, w / 2, h / 2, u, false);
        target.TexSubImage2D(w / 2, h, w / 2, h / 2, v, false);
      } else {
        // libyuv names formats by their 32-bit word: "ABGR" is R, G, B, A in
        // memory and "ARGB" is B, G, R, A.
        auto convert = target.WantsBlueFirst() ? libyuv::I420ToARGB : libyuv::I420ToABGR;
        convert(img->planes[0], img->stride[0], img->planes[1], img->stride[1], img->planes[2], img->stride[2],
                s.frame.data(), w * 4, fw, fh);
        target.TexSubImage2D(0, 0, w, h, s.frame.data(), false);
      }
      // Scrolling advances once per decoded frame, not per Draw, so its speed follows the movie's
      // frame rate.
      ++s.decodedFrames;
      m_fScrollX = WrapOnce(m_fScrollX + m_fScrollStepX);
      m_fScrollY = WrapOnce(m_fScrollY + m_fScrollStepY);
    }
  }
}

// Feeds the setup headers from the track's private data to libvorbis in order, then starts
// synthesis. On failure the info and comment may be partly filled; OnUnload clears them in either
// case.
bool CWbmResource::SetUpVorbis() {
  CWbmDecoderState& s = *m_pState;
  const vortan::WebmTrack* track = nullptr;
  for (const vortan::WebmTrack& t : s.demux.Tracks())
    if (t.number == s.audioTrack) track = &t;
  std::vector<vortan::WebmChunk> headers;
  if (!track || !vortan::WebmDemux::SplitXiphHeaders(track->codecPrivate, headers)) return false;
  for (size_t i = 0; i < headers.size(); ++i) {
    ogg_packet op{};
    op.packet = const_cast<unsigned char*>(track->codecPrivate.data() + headers[i].offset);
    op.bytes = static_cast<long>(headers[i].size);
    // libvorbis accepts the identification header only from a packet marked as the beginning of
    // the stream, which is the first one.
    op.b_o_s = i == 0 ? 1 : 0;
    op.packetno = static_cast<ogg_int64_t>(i);
    op.granulepos = -1;
    if (vorbis_synthesis_headerin(&s.info, &s.comment, &op) != 0) return false;
  }
  // QueueSamples knows only the mono and stereo 16-bit formats, so other channel counts are
  // refused here.
  if (s.info.channels < 1 || s.info.channels > 2 || s.info.rate < 1) return false;
  if (vorbis_synthesis_init(&s.dsp, &s.info) != 0) return false;
  if (vorbis_block_init(&s.dsp, &s.block) != 0) {
    // vorbisReady stays false after this failure, so OnUnload would not clear the dsp state.
    vorbis_dsp_clear(&s.dsp);
    return false;
  }
  return true;
}

// Sets up the Vorbis decoder on first use, then decodes the packet's chunks and keeps the source
// playing. A failed setup is remembered, so it is neither retried nor logged again for later
// packets.
void CWbmResource::DecodeAudio(uint32_t packetIndex) {
  CWbmDecoderState& s = *m_pState;
  if (!s.soundOpen || s.vorbisFailed) return;
  if (!s.vorbisReady) {
    // The packet that finds the decoder missing only sets it up.
    s.vorbisReady = SetUpVorbis();
    if (!s.vorbisReady) {
      s.vorbisFailed = true;
      vortan::LogWarn("Movie %s: the sound track's Vorbis headers are unusable; the movie plays silently", m_name);
    }
    return;
  }
  const vortan::WebmPacket& packet = s.demux.Packets()[packetIndex];
  for (uint32_t c = 0; c < packet.chunkCount; ++c) {
    const vortan::WebmChunk& chunk = s.demux.Chunks()[packet.firstChunk + c];
    ogg_packet op{};
    op.packet = const_cast<unsigned char*>(s.demux.ChunkData(chunk));
    op.bytes = static_cast<long>(chunk.size);
    op.granulepos = -1;
    op.packetno = s.packetCount++;
    // Only a packet that decodes is added to the synthesis; a bad one is left out and the sound
    // goes on with the next.
    if (vorbis_synthesis(&s.block, &op) == 0) vorbis_synthesis_blockin(&s.dsp, &s.block);
    QueueSamples();
  }
  ALint state = 0;
  alGetSourcei(s.source, AL_SOURCE_STATE, &state);
  // Covers the first start as well as a source that stopped because its queue ran dry between two
  // calls.
  if (state != AL_PLAYING) alSourcePlay(s.source);
  ALint queued = 0;
  alGetSourcei(s.source, AL_BUFFERS_QUEUED, &queued);
  if (queued >= kSoundBuffers) {
    // The caller fell so far behind that every buffer waits: start over
    // rather than write into a buffer the source still holds.
    alSourceStop(s.source);
    ALuint drop[kSoundBuffers];
    alSourceUnqueueBuffers(s.source, kSoundBuffers, drop);
    s.nextBuffer = 0;
  }
}

// Drains what the synthesis has ready, turning each batch of per-channel floats into interleaved
// 16-bit samples in one OpenAL buffer.
void CWbmResource::QueueSamples() {
  CWbmDecoderState& s = *m_pState;
  float** pcm = nullptr;
  int count = 0;
  int channels = s.info.channels;
  while ((count = vorbis_synthesis_pcmout(&s.dsp, &pcm)) > 0) {
    s.samples.resize(static_cast<size_t>(count) * static_cast<size_t>(channels));
    for (int ch = 0; ch < channels; ++ch) {
      for (int i = 0; i < count; ++i) {
        float v = pcm[ch][i] * 32767.0f;
        // A comparison with NaN is false, so the negated test catches it before lround, whose
        // result for NaN is unspecified. In range, 0.5 gives 16383.5 and rounds to 16384; -1.2
        // gives about -39320 and is clamped to -32768.
        if (!(v > -32768.0f)) v = -32768.0f;  // NaN too
        if (v > 32767.0f) v = 32767.0f;
        // Channels alternate within a sample frame: in stereo, sample 3 of channel 1 goes to index
        // 3 * 2 + 1 = 7.
        s.samples[static_cast<size_t>(i) * static_cast<size_t>(channels) + static_cast<size_t>(ch)] =
            static_cast<int16_t>(std::lround(v));
      }
    }
    ALint processed = 0;
    alGetSourcei(s.source, AL_BUFFERS_PROCESSED, &processed);
    // Played buffers are taken off the queue before the next is filled, since OpenAL does not let
    // a buffer be refilled while it is queued. They finish in the order they were queued, which is
    // why the returned names can be ignored.
    if (processed > 0) {
      ALuint done[kSoundBuffers];
      alSourceUnqueueBuffers(s.source, processed > kSoundBuffers ? kSoundBuffers : processed, done);
    }
    ALuint buffer = s.buffers[s.nextBuffer];
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, s.samples.data(),
                 static_cast<ALsizei>(s.samples.size() * sizeof(int16_t)), static_cast<ALsizei>(s.info.rate));
    alSourceQueueBuffers(s.source, 1, &buffer);
    // Wraps from 59 back to 0.
    s.nextBuffer = (s.nextBuffer + 1) % kSoundBuffers;
    // Tells libvorbis the samples were used; without it vorbis_synthesis_pcmout would return the
    // same ones and the loop would not end.
    vorbis_synthesis_read(&s.dsp, count);
  }
}

// Draws the texture's latest content without decoding, so it can be called more often than
// UpdateFrame. Until the current pass has decoded a frame it draws nothing.
void CWbmResource::Draw() {
  if (!m_pState || m_pState->decodedFrames < 1) return;
  CWbmDecoderState& s = *m_pState;
  vortan::MovieQuad q;
  q.slot = m_nTexture;
  q.program = m_bYuvMode ? (m_bGrey ? 4 : 3) : 0;
  q.blend = true;
  // An alpha channel takes precedence over the blend mode set by the caller; with neither, the
  // quad is drawn without blending.
  if (s.alphaMode) {
    q.blendSrc = 6, q.blendDst = 7;
  } else if (m_nBlendMode == 1) {
    q.blendSrc = 4, q.blendDst = 1;
  } else if (m_nBlendMode == 2) {
    q.blendSrc = 3, q.blendDst = 1;
  } else {
    q.blend = false;
  }
  q.left = m_nLeft, q.top = m_nTop, q.right = m_nRight, q.bottom = m_nBottom;
  if (m_bScroll) {
    // The texture rectangle has the size of the screen rectangle, one texel per pixel, shifted by
    // the scroll offset. With a width of 200 and an offset of 0.25, u runs from 50 to 250; the
    // repeat wrap covers what passes the texture's edge.
    int32_t w = m_nRight - m_nLeft, h = m_nBottom - m_nTop;
    q.u0 = static_cast<int32_t>(static_cast<float>(w) * m_fScrollX);
    q.v0 = static_cast<int32_t>(static_cast<float>(h) * m_fScrollY);
    q.u1 = q.u0 + w;
    q.v1 = q.v0 + h;
  } else {
    q.u0 = 0, q.v0 = 1;
    q.u1 = static_cast<int32_t>(s.displayWidth) - 1;
    q.v1 = static_cast<int32_t>(s.displayHeight) - 1;
  }
  vortan::TheMovieDrawTarget().DrawQuad(q);
}

void CWbmResource::SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  m_nLeft = left, m_nTop = top, m_nRight = right, m_nBottom = bottom;
}

// The gain goes straight to the source and is not stored, so a call without open sound has no
// effect and the gain must be set again after a new parse.
void CWbmResource::SetVolume(float gain) {
  if (m_pState && m_pState->soundOpen) alSourcef(m_pState->source, AL_GAIN, gain);
}

// Changes only the steps; the offset reached so far is kept, so switching scrolling off and on
// does not jump back to the start.
void CWbmResource::SetScroll(bool scroll, float stepX, float stepY) {
  m_bScroll = scroll ? 1 : 0;
  m_fScrollStepX = stepX;
  m_fScrollStepY = stepY;
}

void CWbmResource::GetVideoSize(int32_t& width, int32_t& height) const {
  width = m_pState ? static_cast<int32_t>(m_pState->displayWidth) : 0;
  height = m_pState ? static_cast<int32_t>(m_pState->displayHeight) : 0;
}

int32_t CWbmResource::GetReadyFrameCount() const { return m_pState ? m_pState->decodedFrames : 0; }

uint32_t CWbmResource::GetSoundSource() const { return (m_pState && m_pState->soundOpen) ? m_pState->source : 0; }
