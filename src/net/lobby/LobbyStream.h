// The byte stream of one lobby tunnel as the framing sees it, and the poster of stream events to the lobby thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vortan::lobby {

// Results of a stream read or write.
enum StreamResult : int32_t { kStreamError = 0, kStreamSuccess = 1, kStreamBlock = 2, kStreamEnd = 3 };
// Bits of a stream event.
enum StreamEvents : int32_t { kEventOpen = 1, kEventRead = 2, kEventWrite = 4, kEventClose = 8 };

// A reliable, ordered byte stream that never blocks: a read or write moves
// what it can now and says why it stopped. Used from the lobby thread only.
class ILobbyStream {
 public:
  virtual ~ILobbyStream() = default;
  virtual StreamResult Read(uint8_t* buffer, size_t size, size_t& read) = 0;
  virtual StreamResult Write(const uint8_t* bytes, size_t size, size_t& written) = 0;
};

// Reads (writes) until `size` bytes moved or the stream stops; the answer is
// the last result.
StreamResult ReadAll(ILobbyStream& stream, uint8_t* buffer, size_t size, size_t& read);
StreamResult WriteAll(ILobbyStream& stream, const uint8_t* bytes, size_t size, size_t& written);

// Hands a stream event to the thread that owns the stream (streams are named
// by their number, so an event for a stream that is gone finds nothing).
class IStreamEventPoster {
 public:
  virtual ~IStreamEventPoster() = default;
  virtual void PostStreamEvent(uint32_t stream, int32_t events, int32_t error) = 0;
};

}  // namespace vortan::lobby
