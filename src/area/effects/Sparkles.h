// CSparkleEffect (falling coloured sparkles on an area), CParticleField (a creature's spray of droplets) and CSubObjectList (a creature's self-updating sub-objects).
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "area/objects/AreaObject.h"
#include "render/image/Particle.h"

class C2DATable;
class CGameSprite;

// Sparkles shed by spells and projectiles: a single puff, a fountain of
// waves or a directional burst of three fans. Each sparkle falls, takes
// the kind's colours as it sinks below its thresholds and vanishes when it
// lands; the object ends with its last sparkle. Object type 0.
class CSparkleEffect : public CAreaObject {
 public:
  static constexpr uint16_t kModeFountain = 0x2, kModeDirectional = 0x4;
  static constexpr int32_t kFirstGravity = 50;
  static constexpr int32_t kParticlesPerWave = 14;
  // The SPRKLCLR row of each kind 1..12.
  static constexpr int kKindRows[12] = {5, 0, 6, 1, 8, 2, 7, 9, 3, 4, 10, 11};
  // The eight offsets the fountain's waves cycle through.
  static constexpr int32_t kWaveOffsets[8][2] = {{3, -5}, {5, 5}, {-5, 3}, {-15, 5},
                                                 {-13, -5}, {-15, -15}, {-5, -13}, {5, -15}};

  // Colours from the rules' SPRKLCLR (or `table` when given); a kind outside
  // 1..12 keeps black.
  CSparkleEffect(int32_t kind, uint16_t mode, uint16_t waveLimit, const C2DATable* table = nullptr);
  ~CSparkleEffect() override = default;

  // Thresholds from z, registers (deletes itself on failure, answering
  // false), places itself and emits its first sparkles.
  bool Place(CGameArea* area, const CPoint& point, int32_t z, uint8_t list);
  void AddToArea(CGameArea* area, const CPoint& pos, int32_t height, uint8_t kind) override;
  void Update() override;
  void Render(CGameArea* area, void* target) override;
  // A sparkle belongs to its area alone: leaving it ends the sparkle.
  void RemoveFromArea() override { RemoveAndDestroy(); }
  bool CanSaveGame(uint32_t& outStrref, uint8_t, uint8_t) override {
    outStrref = uint32_t(-1);
    return true;
  }

  // The 8-step direction (0 south .. 14 south-east) from the sparkle to the aim.
  static int32_t BurstDirection(const CPoint& from, const CPoint& aim);

  std::list<CParticle> m_particles;
  uint32_t m_colors[5] = {};
  // 99, 85, 75 and 55 percent of the placing z; 16 bits, so they equal the
  // file's bytes below z 258 and do not wrap above.
  uint16_t m_thresholds[4] = {};
  CRect m_bounds;
  uint16_t m_mode = 1;
  uint16_t m_waves = 0;
  uint16_t m_waveLimit = 25;
  CPoint m_aim{0, 0};

 private:
  void EmitWave(const CPoint& base, int32_t z, bool alternate);
  void EmitBurst(const CPoint& at, int32_t z);
  bool m_placing = false;
};

// A spray of red droplets from a creature hit by the hit kind 7: droplets in
// flight and the splashes they make when they land. Owned, updated and
// drawn by its creature.
class CParticleField {
 public:
  static constexpr uint32_t kColors[2] = {0x00246D, 0x002A9F};
  CParticleField(CGameArea* area, int32_t x, int32_t y, int32_t z, uint16_t direction, uint16_t hitKind,
                 int32_t height);
  ~CParticleField() = default;
  bool Update();
  bool IsActive() const { return !m_particles.empty() || !m_splashes.empty(); }
  void RenderClipped();
  void RemoveAll() {
    m_particles.clear();
    m_splashes.clear();
  }

  CGameArea* m_pArea;
  std::list<CParticle> m_particles;
  std::list<CParticle> m_splashes;
  CPoint m_origin{0, 0};
  int32_t m_x, m_y, m_z;
  uint16_t m_age = 0;
  CRect m_bounds;
  uint16_t m_direction;
  uint16_t m_drawMode = 0;
  uint16_t m_hitKind;
  int32_t m_height;
};

// One self-updating sub-object of a creature's statistics.
class CSubObject {
 public:
  virtual ~CSubObject() = default;
  virtual void Update(CGameSprite* owner, int32_t parameter) = 0;
  virtual CSubObject* Clone() const = 0;
  bool m_done = false;
  bool m_finished = false;
  uint16_t m_kind = 0;
  uint32_t m_counter = 0;
};

// The sub-objects of a creature, updated in order; finished or done ones
// leave the list and are deleted.
class CSubObjectList {
 public:
  CSubObjectList() = default;
  CSubObjectList(const CSubObjectList&) = delete;
  CSubObjectList& operator=(const CSubObjectList&) = delete;
  void Add(std::unique_ptr<CSubObject> object) { m_entries.push_back(std::move(object)); }
  void CopyFrom(const CSubObjectList& other);
  void UpdateAll(CGameSprite* owner, int32_t parameter);
  void MarkFinished(uint16_t kind);
  size_t Size() const { return m_entries.size(); }
  uint32_t GetCounter() const { return m_counter; }
  const std::list<std::unique_ptr<CSubObject>>& Entries() const { return m_entries; }

 private:
  std::list<std::unique_ptr<CSubObject>> m_entries;
  uint32_t m_counter = 0;
};
