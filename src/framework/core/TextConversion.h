// UTF-8 / UTF-16 conversion at the system boundary, the locale name, one-folder create and remove, and two value helpers.
#pragma once

#include <SDL_rect.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "framework/core/CString.h"
#include "framework/core/Geometry.h"

namespace vortan {

// Strict conversions: overlong forms, surrogate code points, values above
// 0x10FFFF, stray continuation bytes and cut sequences (UTF-8), and unpaired
// surrogates (UTF-16) all make the conversion fail. On failure `out` is left
// empty and the answer is false.
bool Utf8ToUtf16(std::string_view in, std::u16string& out);
bool Utf16ToUtf8(std::u16string_view in, std::string& out);
bool IsValidUtf8(std::string_view in);

// Number of UTF-16 units the UTF-8 text converts to (terminator not counted),
// or -1 when it is not valid UTF-8. Writes nothing.
ptrdiff_t Utf16LengthOfUtf8(std::string_view in);

// Converts valid UTF-8 into `out`, which must hold Utf16LengthOfUtf8(in)
// units; answers the count written or -1 on invalid input.
ptrdiff_t Utf8ToUtf16Into(std::string_view in, char16_t* out);

}  // namespace vortan

// The UTF-16 form of a UTF-8 text, held by value. Short texts (the usual path)
// live in the inline array, so converting a path for a system call costs no
// allocation; longer ones move to a heap array that the destructor frees.
// Invalid UTF-8 gives an empty text, so a damaged name never reaches the
// system half-converted.
class WideBuffer {
 public:
  static constexpr int kInlineUnits = 260;

  explicit WideBuffer(const char* utf8);
  ~WideBuffer();
  WideBuffer(const WideBuffer&) = delete;
  WideBuffer& operator=(const WideBuffer&) = delete;

  // Zero-terminated; never null.
  const char16_t* c_str() const { return m_pHeap ? m_pHeap : m_inline; }
  // Units before the terminator.
  int length() const { return m_nLength; }
  bool empty() const { return m_nLength == 0; }
  bool UsesHeap() const { return m_pHeap != nullptr; }

 private:
  char16_t m_inline[kInlineUnits];
  char16_t* m_pHeap = nullptr;
  int m_nLength = 0;
};

// The UTF-8 form of a zero-terminated UTF-16 text; empty when the text is
// empty, null or not valid UTF-16.
CString WideToUtf8(const char16_t* text);

// The user's locale name ("de_DE"), copied into buffer with at most size bytes
// (terminator included, cut when longer); "en_US" when the system names none.
// Answers buffer.
char* GetLocaleName(char* buffer, int size);

// Creates one folder. True when the folder exists afterwards (it was created
// or was already there); false when its parent is missing, when permission is
// refused, or when something that is not a folder stands in its place.
bool MakeDirectory(const char* path);

// Removes one empty folder. True when it was removed or when its parent is
// missing (nothing to remove); false otherwise, e.g. when it still holds
// entries.
bool RemoveDirectoryPath(const char* path);

// {x, y, w, h} to {left, top, right, bottom} (right and bottom exclusive).
// Answers out.
CRect& RectFromPosSize(CRect& out, const SDL_Rect& posSize);

// True when the two texts differ; exact (case counts). The system's texts are
// single-byte characters, so the walk is byte by byte up to the terminator.
bool StringsDiffer(const CString& a, const CString& b);
