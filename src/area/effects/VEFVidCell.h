// CVEFVidCell: one effect cell of a visual effect: main, shadow and overlay animations, light spot, sounds and its sequence chain.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "area/effects/VisualEffectRecords.h"
#include "area/objects/AreaObject.h"
#include "audio/Sound.h"
#include "render/image/CVidCell.h"

// A cell plays its record's animation (sequence groups first, second, third
// by direction), with an optional shadow and overlay, a light spot and its
// start, duration and end sounds. Its composite drives it each update; it
// draws itself through the effect viewport. Object type 0.
class CVEFVidCell : public CAreaObject {
 public:
  static constexpr uint8_t kOriginVVC = 1, kOriginBAM = 2;
  static constexpr uint8_t kSoundStart = 0, kSoundDuration = 1, kSoundEnd = 2;

  CVEFVidCell();
  ~CVEFVidCell() override;

  // Takes the record body; orientations, sequences and cells as loaded.
  void LoadFromVVC(const VVCRecord& record);
  // A cell that plays a BAM with the defaults.
  void LoadFromBAM(const std::string& name);
  // A positive duration becomes absolute; registers (deletes itself and
  // answers false on failure); adds itself; plays the start sound.
  bool PlaceInArea(CGameArea* area, const CPoint& point, int32_t z, uint8_t list, int32_t startTick);

  void SetDirection(int32_t direction);
  void UpdateDirection(const CPoint& parent, const CPoint& previous, const CPoint& target, int32_t targetFacing);
  void FollowParent(const CPoint& parent);
  void AdvanceFrame(int32_t tick);
  // Whether the frame is taken on this tick at this frame rate.
  static bool TakesFrame(int32_t frameRate, int32_t tick);
  void Render(CGameArea* area, void* target) override;
  // The frame rectangle (relative to the anchor's centre) and centre.
  void GetFrameRect(CRect& rect, CPoint& centre);

  bool CanSaveGame(uint32_t&, uint8_t, uint8_t) override { return true; }
  bool AdvanceTime(uint32_t) override { return true; }
  void RemoveFromArea() override { RemoveAndDestroy(); }

  // The draw level and masks from the spell-visual table; the composite ORs
  // the shared masks of its cells into each.
  void TakeSpellVisual();
  int32_t m_drawLevel = 0;
  uint32_t m_ownMask = 0, m_sharedMask = 0;

  VVCRecord m_record;
  int32_t m_storedOrientations = 0;
  std::unique_ptr<CVidCell> m_main, m_shadow, m_overlay;
  bool m_hasPalette = false;
  bool m_finished = false;
  uint16_t m_nDirection = 0;
  uint8_t m_costTable[16];
  CSound m_sound;
  uint8_t m_soundState = kSoundStart;
  uint8_t m_originKind = 0;

  std::string BamName() const { return m_record.animation; }
  bool IsMarked() const { return (m_record.sequenceFlags & VVCRecord::kSeqRemovalMark) != 0; }

 private:
  void PlaySound(const std::string& name, bool loop, bool release);
  int32_t StoredOrientations() const;
};
