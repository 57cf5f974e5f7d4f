// CAreaFloatingText: a short text over the area that follows its owner, fades to grey and removes itself.
#pragma once

#include <cstdint>

#include "area/objects/AreaObject.h"
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"

class CGameArea;

// A text drawn over the area, usually above a creature or a trigger
// region; it follows its owner, fades from white towards grey 100 over its
// last frames and then removes itself. Transient: type 0, layer 2.
class CAreaFloatingText : public CAreaObject {
 public:
  // Registered and placed at the point; null when it cannot be registered.
  static CAreaFloatingText* Create(CGameArea* area, const CPoint& point, int32_t z, int32_t framesPerLine,
                                   uint16_t fadeFrames, const CString& text, bool fixedTime, CAreaObject* owner);
  CAreaFloatingText() : CAreaObject(kTypeNone) {}

  void SetText(const CPoint& point, int32_t z, int32_t framesPerLine, uint16_t fadeFrames, const CString& text,
               bool fixedTime);
  void Update() override;
  bool CanSaveGame(uint32_t& outStrref, uint8_t forRest, uint8_t checkBattles) override;
  void RemoveFromArea() override { RemoveAndDestroy(); }
  // Draws through the services (the "FLOATTXT" font's stand-in); `target`
  // null draws, otherwise it is a std::vector<int32_t>* the ID is deferred to.
  void Render(CGameArea* area, void* target) override;
  bool CanUpdateThisFrame(bool timeRunning, uint32_t frameCounter) const override {
    (void)timeRunning;
    return (frameCounter & m_updateMask) == (static_cast<uint32_t>(m_id) & m_updateMask);
  }
  // The line height the frame count and placement divide by: a font that
  // gives 0 counts as 1.
  static int32_t LineHeight();

  int32_t m_lineWidth = 0;
  int32_t m_framesLeft = 0;
  uint16_t m_fadeLength = 0;
  CString m_text;
  int32_t m_ownerId = -1;
  uint32_t m_colour = 0xFFFFFF;

 private:
  void FollowOwner(const CPoint& fallback, int32_t z);
};
