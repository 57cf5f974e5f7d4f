// CPoint and CRect: the integer geometry of screens and maps.
#pragma once

#include <cstdint>

// A point or size in pixels (or map cells); zero when built empty.
struct CPoint {
  int32_t x = 0;
  int32_t y = 0;

  constexpr CPoint() = default;
  constexpr CPoint(int32_t px, int32_t py) : x(px), y(py) {}
  constexpr bool operator==(const CPoint&) const = default;
};
static_assert(sizeof(CPoint) == 8);

// A rectangle with exclusive right and bottom edges. The intersection test
// is deliberately one-sided (see IntersectRect): callers rely on rectangles
// that touch on the left-hand one's right or bottom edge counting as
// intersecting.
struct CRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  constexpr CRect() = default;
  constexpr CRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
  constexpr bool operator==(const CRect&) const = default;

  // This becomes the overlap of a and b. True when a.left < b.right,
  // a.right >= b.left, a.top < b.bottom and a.bottom >= b.top; otherwise all
  // four values become 0 and the answer is false.
  constexpr bool IntersectRect(const CRect& a, const CRect& b) {
    if (a.left < b.right && a.right >= b.left && a.top < b.bottom && a.bottom >= b.top) {
      CRect r(a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
              a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom);
      *this = r;
      return true;
    }
    *this = CRect();
    return false;
  }

  constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
  constexpr bool PtInRect(int32_t x, int32_t y) const {
    return left <= x && x < right && top <= y && y < bottom;
  }

  constexpr void InflateRect(int32_t l, int32_t t, int32_t r, int32_t b) {
    left -= l;
    top -= t;
    right += r;
    bottom += b;
  }
  constexpr void DeflateRect(int32_t l, int32_t t, int32_t r, int32_t b) {
    left += l;
    top += t;
    right -= r;
    bottom -= b;
  }
  constexpr void NormalizeRect() {
    if (left > right) {
      int32_t t = left;
      left = right;
      right = t;
    }
    if (top > bottom) {
      int32_t t = top;
      top = bottom;
      bottom = t;
    }
  }
};
static_assert(sizeof(CRect) == 16);
