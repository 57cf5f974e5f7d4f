// CVEFComposite: one visual effect on an area, its factory from VEF, VVC or BAM names, its cells and timed components; CVEFReference, CVEFResourceRef.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "area/effects/VEFVidCell.h"
#include "area/effects/VisualEffectRecords.h"
#include "area/objects/AreaObject.h"
#include "framework/core/CResRef.h"
#include "framework/resources/CResource.h"

// A VVC resource by name: empty for an empty or unknown name.
class CVEFReference {
 public:
  void SetResRef(const CResRef& name) { m_holder.SetResRef(name); }
  bool IsEmpty() const { return m_holder.GetResource() == nullptr; }
  // A new cell loaded from the VVC (origin 1, its name kept), or null.
  CVEFVidCell* CreateObject();

 private:
  CResourceHolder<1019> m_holder;
};

// A VEF resource by name.
class CVEFResourceRef {
 public:
  void SetResRef(const CResRef& name) { m_holder.SetResRef(name); }
  bool IsEmpty() const { return m_holder.GetResource() == nullptr; }
  // A new composite whose pending list holds the first table's records,
  // then the second's, or null. Components carry `depth`.
  class CVEFComposite* CreateComposite(int32_t depth = 0);

 private:
  CResourceHolder<1020> m_holder;
};

// A visual effect: it owns its cells (by ID, in creation order) and its
// pending components, follows or glides to its target, and ends when its
// duration passes or it has nothing left (unless kept alive). Updated
// every frame; it draws nothing itself.
class CVEFComposite : public CAreaObject {
 public:
  static constexpr uint32_t kKeepAlive = 0x1, kChildrenFollowHeight = 0x2, kFollowTarget = 0x4;
  // Nested VEFs deeper than this make nothing, and one effect's nested
  // effects are at most this many at once: a VEF naming itself, and more so
  // one whose repeating components do, would otherwise grow without end.
  // The first refusal of an effect logs one line naming it; the rest are
  // silent.
  static constexpr int32_t kMaxDepth = 8;
  static constexpr int32_t kMaxNestedAlive = 64;

  CVEFComposite();
  ~CVEFComposite() override;

  // The factory: VEF, else VVC, else BAM of that (upper-cased) name. The
  // composite's ID, or -1 when no resource has the name.
  static int32_t Create(std::string name, CGameArea* area, const CPoint& position, int32_t targetId,
                        const CPoint& targetPoint, int32_t z, int32_t follow, int32_t speed, int32_t depth = 0);
  // Registers (deletes itself and answers false on failure), adds to the
  // area and sets the fixed-point position.
  bool PlaceInArea(CGameArea* area, const CPoint& point, int32_t z, uint8_t list);

  void Update() override;
  bool CanSaveGame(uint32_t&, uint8_t, uint8_t) override { return true; }
  bool AdvanceTime(uint32_t ticks) override;
  void RemoveFromArea() override { RemoveAndDestroy(); }

  bool AddOrKeepChild(const std::string& name);
  void MarkChildrenForRemoval();
  void RemoveChildByName(const std::string& name, int32_t kind);
  // Steps through the names one after another, each a continuous BAM
  // child (the console's animation browser); the list is not owned.
  void SetNameSequence(const std::vector<std::string>* names);

  void MoveTowardTarget(const CPoint& target);
  void SetFixedPosition(const CPoint& p);
  // Cells by ID in creation order.
  std::list<int32_t> m_children;
  std::list<VEFComponentRecord> m_pending;
  int32_t m_attached = 0;
  int32_t m_speed = 0;
  int32_t m_duration = -1;
  uint32_t m_flags = kChildrenFollowHeight;
  CPoint m_target{-1, -1};
  int32_t m_targetId = -1;
  int64_t m_fixedX = 0, m_fixedY = 0;
  CPoint m_previous{-1, -1};
  int32_t m_tick = 0;
  int32_t m_depth = 0;
  // The VEF this composite was made from (empty for a VVC or BAM one).
  std::string m_name;
  // The shared masks of the cells, ORed.
  uint32_t m_sharedMask = 0;

 private:
  // A cell of that name: VVC, else BAM; null when neither exists.
  CVEFVidCell* MakeChild(const std::string& name);
  bool PlaceChild(CVEFVidCell* cell);
  void StartComponent(VEFComponentRecord& c);
  void ShareMasks();
  void NextNameInSequence();
  // Makes the nested effect of a component, within the bounds above.
  void StartNested(const VEFComponentRecord& c);

  // What a top-level effect and all the effects nested in it share: the
  // top-level effect's name, how many nested composites are alive, and
  // whether a refusal was logged. Each nested composite holds it and counts
  // itself out when deleted, so it outlives the top-level composite.
  struct Nesting {
    std::string root;
    int32_t alive = 0;
    bool reported = false;
  };
  std::shared_ptr<Nesting> m_nesting;
  bool m_countedAsNested = false;

  const std::vector<std::string>* m_names = nullptr;
  size_t m_nameCursor = 0;
  bool m_namesStarted = false;
};
