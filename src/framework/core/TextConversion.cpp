// UTF-8 / UTF-16 conversion, the locale name, one-folder create and remove, and the small value helpers.
#include "framework/core/TextConversion.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/core/Log.h"
#include "framework/core/Paths.h"

namespace vortan {
namespace {

// Decodes one UTF-8 sequence starting at p[i] (i < n). Answers the code point
// and advances i, or answers -1 on any malformed form.
inline int32_t DecodeOne(const unsigned char* p, size_t n, size_t& i) {
  unsigned c = p[i];
  if (c < 0x80) {
    ++i;
    return int32_t(c);
  }
  size_t need;
  uint32_t cp;
  uint32_t min;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1, cp = c & 0x1F, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2, cp = c & 0x0F, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3, cp = c & 0x07, min = 0x10000;
  } else {
    return -1;  // continuation byte, overlong lead (C0, C1) or beyond F4
  }
  if (need > n - i - 1) return -1;
  for (size_t k = 1; k <= need; ++k) {
    unsigned b = p[i + k];
    if ((b & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  i += need + 1;
  return int32_t(cp);
}

// Eight bytes at once while they are all ASCII: most paths and texts are.
inline bool EightAscii(const unsigned char* p) {
  uint64_t w;
  memcpy(&w, p, 8);
  return (w & 0x8080808080808080ull) == 0;
}

// One walk serves measuring (no output) and converting, so both validate
// exactly alike.
template <bool kWrite>
ptrdiff_t Walk(std::string_view in, char16_t* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  size_t n = in.size();
  size_t i = 0;
  ptrdiff_t units = 0;
  while (i < n) {
    if (n - i >= 8 && EightAscii(p + i)) {
      if constexpr (kWrite)
        for (int k = 0; k < 8; ++k) out[units + k] = char16_t(p[i + k]);
      i += 8;
      units += 8;
      continue;
    }
    if (p[i] < 0x80) {
      if constexpr (kWrite) out[units] = char16_t(p[i]);
      ++i;
      ++units;
      continue;
    }
    int32_t cp = DecodeOne(p, n, i);
    if (cp < 0) return -1;
    if (cp >= 0x10000) {
      if constexpr (kWrite) {
        cp -= 0x10000;
        out[units] = char16_t(0xD800 + (cp >> 10));
        out[units + 1] = char16_t(0xDC00 + (cp & 0x3FF));
      }
      units += 2;
    } else {
      if constexpr (kWrite) out[units] = char16_t(cp);
      units += 1;
    }
  }
  return units;
}

}  // namespace

ptrdiff_t Utf16LengthOfUtf8(std::string_view in) { return Walk<false>(in, nullptr); }

ptrdiff_t Utf8ToUtf16Into(std::string_view in, char16_t* out) { return Walk<true>(in, out); }

bool IsValidUtf8(std::string_view in) { return Utf16LengthOfUtf8(in) >= 0; }

bool Utf8ToUtf16(std::string_view in, std::u16string& out) {
  // A text never has more UTF-16 units than UTF-8 bytes: one pass into room
  // for the worst case, then trim.
  out.resize(in.size());
  ptrdiff_t units = Utf8ToUtf16Into(in, out.data());
  if (units < 0) {
    out.clear();
    return false;
  }
  out.resize(size_t(units));
  return true;
}

bool Utf16ToUtf8(std::u16string_view in, std::string& out) {
  out.clear();
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    uint32_t cp = in[i];
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (i + 1 >= in.size() || in[i + 1] < 0xDC00 || in[i + 1] > 0xDFFF) {
        out.clear();
        return false;
      }
      cp = 0x10000 + ((cp - 0xD800) << 10) + (uint32_t(in[i + 1]) - 0xDC00);
      ++i;
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      out.clear();
      return false;
    }
    if (cp < 0x80) {
      out.push_back(char(cp));
    } else if (cp < 0x800) {
      out.push_back(char(0xC0 | (cp >> 6)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(char(0xE0 | (cp >> 12)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (cp >> 18)));
      out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    }
  }
  return true;
}

}  // namespace vortan

WideBuffer::WideBuffer(const char* utf8) {
  m_inline[0] = 0;
  if (!utf8 || !*utf8) return;
  std::string_view text(utf8);
  // Units never outnumber bytes, so a short text converts in place in one
  // pass; a long one converts into a heap array and comes back inline when
  // it turns out to fit (the inline array holds 260 units with the
  // terminator).
  if (text.size() < size_t(kInlineUnits)) {
    ptrdiff_t units = vortan::Utf8ToUtf16Into(text, m_inline);
    m_nLength = units < 0 ? 0 : int(units);
    m_inline[m_nLength] = 0;
    return;
  }
  char16_t* heap = new (std::nothrow) char16_t[text.size() + 1];
  if (!heap) {
    vortan::LogError("WideBuffer: no memory for a text of %zu bytes", text.size());
    return;
  }
  ptrdiff_t units = vortan::Utf8ToUtf16Into(text, heap);
  if (units < 0 || units > INT32_MAX - 1) {
    delete[] heap;
    return;
  }
  if (units + 1 <= kInlineUnits) {
    memcpy(m_inline, heap, size_t(units) * sizeof(char16_t));
    m_inline[units] = 0;
    delete[] heap;
  } else {
    heap[units] = 0;
    m_pHeap = heap;
  }
  m_nLength = int(units);
}

WideBuffer::~WideBuffer() { delete[] m_pHeap; }

CString WideToUtf8(const char16_t* text) {
  if (!text || !*text) return CString();
  std::string utf8;
  if (!vortan::Utf16ToUtf8(std::u16string_view(text), utf8)) return CString();
  return CString(utf8.data(), int(utf8.size()));
}

namespace {

// A locale name is letters, digits and separators; anything else (a path, a
// stray quote) is no name the program can use for a language folder.
bool PlausibleLocaleName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

char* GetLocaleName(char* buffer, int size) {
  if (!buffer || size <= 0) return buffer;
  // The messages locale is the one that names the user's language; the usual
  // precedence of the environment applies.
  const char* value = nullptr;
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = getenv(var);
    if (v && *v) {
      value = v;
      break;
    }
  }
  std::string name = value ? value : "";
  // "de_DE.UTF-8@euro" names the locale "de_DE".
  size_t cut = name.find_first_of(".@");
  if (cut != std::string::npos) name.resize(cut);
  if (name == "C" || name == "POSIX" || !PlausibleLocaleName(name)) name = "en_US";
  size_t dash = name.find('-');
  if (dash != std::string::npos) name[dash] = '_';
  size_t n = std::min(name.size(), size_t(size - 1));
  memcpy(buffer, name.data(), n);
  buffer[n] = 0;
  return buffer;
}

bool MakeDirectory(const char* path) {
  if (!path || !*path || !vortan::IsValidUtf8(path)) return false;
  std::string resolved = vortan::ResolvePath(path);
  if (mkdir(resolved.c_str(), 0777) == 0) return true;
  int err = errno;
  if (vortan::IsFolder(resolved)) return true;
  // A folder that could not be made and is not there is a failure, whatever
  // the cause: callers go on to write into it.
  vortan::LogWarn("%s: cannot create folder (%s)", resolved.c_str(), strerror(err));
  return false;
}

bool RemoveDirectoryPath(const char* path) {
  if (!path || !*path || !vortan::IsValidUtf8(path)) return false;
  std::string resolved = vortan::ResolvePath(path);
  if (rmdir(resolved.c_str()) == 0) return true;
  int err = errno;
  // A missing parent means there is nothing to remove.
  if (err == ENOENT || err == ENOTDIR) {
    std::string parent = resolved;
    size_t slash = parent.find_last_of('/');
    parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : parent.substr(0, slash));
    if (!vortan::IsFolder(parent)) return true;
  }
  return false;
}

CRect& RectFromPosSize(CRect& out, const SDL_Rect& posSize) {
  // Edges wrap rather than overflow for absurd sizes; screen rectangles never get there.
  out = CRect(posSize.x, posSize.y, int32_t(uint32_t(posSize.x) + uint32_t(posSize.w)),
              int32_t(uint32_t(posSize.y) + uint32_t(posSize.h)));
  return out;
}

bool StringsDiffer(const CString& a, const CString& b) { return strcmp(a.GetString(), b.GetString()) != 0; }
