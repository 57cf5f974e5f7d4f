// The effect, spell and visual-effect messages besides the add-effect and view-point ones (net/).
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"
#include "net/NetMessageAddEffect.h"
#include "net/NetMessageAreaViewPoint.h"
#include "net/messages/NetMessage.h"

// A projectile whose source another machine controls, shown here too. The
// type is kept one above the projectile table's zero-based number, as the
// wire carries it; a received message starts at type 1.
class CNetMessageCreateProjectile : public CGameMessage<26, 2> {
 public:
  static constexpr uint32_t kSize = 30;
  CNetMessageCreateProjectile() = default;
  CNetMessageCreateProjectile(uint16_t type, int32_t projectileTarget, const CPoint& point, int32_t height,
                              int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_nType(uint16_t(type + 1)), m_projectileTarget(projectileTarget),
        m_x(uint32_t(point.x)), m_y(uint32_t(point.y)), m_height(uint32_t(height)) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint16_t m_nType = 1;
  int32_t m_projectileTarget = -1;
  uint32_t m_x = 0;
  uint32_t m_y = 0;
  uint32_t m_height = 0;
};

// One object casts a spell at another on the machine that controls it.
class CNetMessageCastSpell : public CGameMessage<102, 1> {
 public:
  CNetMessageCastSpell() = default;
  CNetMessageCastSpell(const CString& spell, int32_t spellTarget, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_spell(spell), m_spellTarget(spellTarget) {}
  // The on-hit spell's posters: the caster (caller and target) casts at the
  // victim.
  CNetMessageCastSpell(int32_t caster, const CResRef& spell, int32_t victim)
      : CGameMessage(caster, caster), m_spell(spell.ToString()), m_spellTarget(victim) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  CString m_spell;
  int32_t m_spellTarget = -1;
};

// A visual effect joins a creature.
class CNetMessageAttachVisualEffect : public CGameMessage<83, 3> {
 public:
  CNetMessageAttachVisualEffect() = default;
  CNetMessageAttachVisualEffect(const CResRef& resource, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_resource(resource) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  CResRef m_resource;
};

// A visual cell leaves a creature, matched by name in one of two ways.
class CNetMessageDetachVisualCell : public CGameMessage<84, 5> {
 public:
  CNetMessageDetachVisualCell() = default;
  CNetMessageDetachVisualCell(const CResRef& resource, uint8_t kind, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_resource(resource), m_nKind(kind) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  CResRef m_resource;
  uint8_t m_nKind = 0;
};

// The timed effects of a creature run out as of the offset.
class CNetMessageExpireEffects : public CGameMessage<113, 1> {
 public:
  CNetMessageExpireEffects() = default;
  CNetMessageExpireEffects(uint32_t offset, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_nOffset(offset) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint32_t m_nOffset = 0;
};

// A creature's state switch on or off, with its level. Received copies are
// not applied (the dispatcher refuses the subtype): the run happens where
// it is posted.
class CNetMessageSetSpriteState : public CGameMessage<137, 4> {
 public:
  static constexpr uint32_t kSize = 16;
  CNetMessageSetSpriteState() = default;
  CNetMessageSetSpriteState(uint32_t on, uint32_t level, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_nOn(on), m_nLevel(level) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint32_t m_nOn = 0;
  uint32_t m_nLevel = 0;
};
// The morale-state message of the script actions (action 371).
using CNetMessageSetMoraleState = CNetMessageSetSpriteState;

// Transient visuals listed in a table leave a loaded area.
class CNetMessageRemoveAreaVisuals : public CGameMessage<119, 4> {
 public:
  static constexpr uint32_t kSize = 16;
  CNetMessageRemoveAreaVisuals() = default;
  CNetMessageRemoveAreaVisuals(const CResRef& area, const CResRef& table, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_area(area), m_table(table) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  CResRef m_area;
  CResRef m_table;
};

// The effects' name for it: the loaded area of that name applies the table
// to its objects.
using CNetMessageAreaTable = CNetMessageRemoveAreaVisuals;

namespace vortan {
// Installs the run of the view shake (net/AreaObjectMessages.h) over the
// shown area's view; the game object does it when it is built.
void InstallViewShakeRun();
}  // namespace vortan
