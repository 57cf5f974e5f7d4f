// CAreaAnimation: a static animation of an area (BAM, WBM movie or PVRZ image) during its schedule, and its 76-byte record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "area/AreaRecordBlocks.h"
#include "area/objects/AreaObject.h"
#include "framework/resources/CResource.h"
#include "framework/resources/MovieResource.h"
#include "render/image/CVidBitmap.h"
#include "render/image/CVidCell.h"

// The static-animation record of the area file, kept as bytes; the writer
// puts back the fields the game may change.
struct StaticAnimationRecord {
  static constexpr size_t kSize = 76;
  static constexpr size_t kName = 0x00, kX = 0x20, kY = 0x22, kSchedule = 0x24, kResource = 0x28,
                          kSequence = 0x30, kFrame = 0x32, kFlags = 0x34, kHeight = 0x38,
                          kTransparency = 0x3A, kStartRange = 0x3C, kChance = 0x3E, kStartInterval = 0x3F,
                          kPalette = 0x40, kWidth = 0x48, kHeightPixels = 0x4A;
  static_assert(kHeightPixels + 2 == kSize);

  std::array<uint8_t, kSize> raw{};
  std::string name;
  uint16_t x = 0, y = 0;
  uint32_t schedule = 0;
  std::string resource;
  uint16_t sequence = 0, frame = 0;
  uint32_t flags = 0;
  int16_t height = 0;
  uint16_t transparency = 0, startRange = 0;
  uint8_t chance = 0, startInterval = 0;
  std::string palette;
  uint16_t width = 0, pictureHeight = 0;

  bool Read(std::span<const uint8_t> bytes);
  // The kept bytes with y, chance, flags and the palette name as they are now.
  std::array<uint8_t, kSize> Write() const;
};

// A static animation (type 0x30): a BAM cell (with the all-sequences flag one
// cell per sequence, playing together), a WBM movie or a PVRZ image at a
// point, started by chance on phased ticks during its schedule. A BAM run
// holds its last frame until a restart succeeds.
class CAreaAnimation : public CAreaObject {
 public:
  static constexpr uint32_t kShown = 0x1, kBlended = 0x2, kLit = 0x4, kFrozen = 0x8, kStartAtZero = 0x10,
                            kNoWallOcclusion = 0x40, kMovieEveryFrame = 0x80, kListA = 0x100, kAllSequences = 0x200,
                            kUsePalette = 0x400, kMirrored = 0x800, kAlwaysRuns = 0x1000, kMovie = 0x2000,
                            kListB = 0x4000, kImage = 0x8000;

  explicit CAreaAnimation(const StaticAnimationRecord& record);
  ~CAreaAnimation() override = default;
  static std::unique_ptr<CAreaAnimation> FromBytes(std::span<const uint8_t> bytes);
  // Registers, places in the list the flags choose at z = height, tries the
  // first start, names it and stores its area variable. False when it
  // cannot be registered (the caller deletes it).
  bool AttachToArea(CGameArea* area);
  static CAreaAnimation* Create(CGameArea* area, std::span<const uint8_t> bytes);

  std::array<uint8_t, StaticAnimationRecord::kSize> WriteAreaRecord() const;
  // The record as the area file takes it.
  bool WriteAreaRecord(CAreaRecordBlocks& out) override {
    const auto r = WriteAreaRecord();
    out.record.assign(r.begin(), r.end());
    return true;
  }
  void WriteRecord(uint8_t* out) const;
  const StaticAnimationRecord& GetRecord() const { return m_record; }
  // Shows or hides it (the shown bit of its flags word).
  void SetShownBit(bool on) { m_record.flags = on ? (m_record.flags | kShown) : (m_record.flags & ~kShown); }
  // A bit of the flags word set or cleared (the scripts' hidden bit 0x8).
  void SetFlagBit(uint32_t bit, bool on) { m_record.flags = on ? (m_record.flags | bit) : (m_record.flags & ~bit); }
  // The sequence the cell plays from now on.
  void SetSequence(uint16_t sequence);
  // A non-empty name sets flag 0x400 and loads the bitmap, whose palette
  // then replaces the cells' own while they are drawn.
  void SetPaletteBitmap(const std::string& name);
  // Whether a palette bitmap was loaded (its palette is kept, 256 entries).
  bool HasPaletteColours() const { return m_paletteLoaded; }

  bool CanSaveGame(uint32_t& outStrref, uint8_t, uint8_t) override {
    outStrref = uint32_t(-1);
    return true;
  }
  bool AdvanceTime(uint32_t) override { return true; }
  void RemoveFromArea() override { RemoveAndDestroy(); }
  void Update() override;
  void Render(CGameArea* area, void* target) override;
  bool CanUpdateThisFrame(bool timeRunning, uint32_t frameCounter) const override;

  static uint8_t DrawListOf(uint32_t flags);
  // The draw flags of a BAM cell for these record flags and transparency.
  static uint32_t BamDrawFlags(uint32_t flags, uint16_t transparency);
  bool IsActive() const { return m_active; }
  bool IsScheduledAt(uint32_t gameTime) const;
  uint32_t GetSchedule() const { return m_schedule; }
  CVidCell& GetMainCell() { return m_cell; }
  const std::vector<std::unique_ptr<CVidCell>>& GetExtraCells() const { return m_extraCells; }
  // Movie state: scale, blend mode and the frames it advanced.
  float GetMovieScaleX() const { return m_scaleX; }
  float GetMovieScaleY() const { return m_scaleY; }
  int32_t GetMovieBlendMode() const { return m_blendMode; }
  uint32_t GetMovieFrames() const { return m_movieFrames; }
  // The movie's own size; the WBM reader sets it when it opens the video.
  void SetMovieSize(int32_t width, int32_t height);

 private:
  bool IsLowPerformanceBlocked() const;
  bool TryStart();
  void SetAllFrames(uint16_t frame);
  void RenderBam(CGameArea* area);
  void RenderCell(CGameArea* area, CVidCell& cell);
  CRect PictureRect() const;
  void LoadPaletteBitmap();
  // The movie resource when one of the name exists.
  CWbmResource* Movie() const;

  StaticAnimationRecord m_record;
  CVidCell m_cell;
  std::vector<std::unique_ptr<CVidCell>> m_extraCells;
  bool m_active = false;
  bool m_hasPalette = false;
  // The bitmap's palette as blue, green, red, 0 entries; a shorter palette
  // leaves the rest black.
  CVidBitmap m_paletteBitmap;
  std::array<uint8_t, 1024> m_paletteEntries{};
  bool m_paletteLoaded = false;
  uint32_t m_schedule = 0;
  uint16_t m_width = 0, m_height = 0;
  float m_scaleX = 1.0f, m_scaleY = 1.0f;
  int32_t m_blendMode = 0;
  uint32_t m_movieFrames = 0;
  CResourceHolder<1023> m_movie;  // WBM
  CResourceHolder<1028> m_image;  // PVRZ
};
