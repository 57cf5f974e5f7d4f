// Fuzzes the area projectile's detonation: a kind-3 PRO (its first 0x24C bytes, the kind forced to 3), then up to 16 creatures of 4 bytes each (offset x, offset y, hit points, level) around the landed projectile, then a byte of pulse mode and the target point's side; Detonate, then a few area updates.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "area/GameArea.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "effects/projectiles/Projectiles.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/messages/NetMessageQueue.h"

namespace {

CMerGame* g_game = nullptr;
CGameArea* g_area = nullptr;
CNetMessageQueue* g_queue = nullptr;
constexpr size_t kProSize = 0x24C, kPlacementSize = 4, kMaxCreatures = 16;
const CPoint kAt(160, 120);

// Every projectile, burst and visual the detonation left goes; the
// creatures stay for the caller.
void ClearProjectiles(const std::set<int32_t>& keep) {
  std::set<int32_t> ids;
  for (auto& list : g_area->m_pendingAdd)
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) ids.insert(list.GetNext(pos));
  for (auto& list : g_area->m_layers)
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) ids.insert(list.GetNext(pos));
  for (int32_t i : ids) {
    if (keep.count(i) != 0) continue;
    CAreaObject* o = vortan::ResolveObject(i);
    if (o == nullptr) continue;
    if (auto* q = dynamic_cast<CProjectileBase*>(o)) q->RemoveAndDelete();
    else o->RemoveAndDestroy();
  }
  for (auto& list : g_area->m_pendingAdd) list.RemoveAll();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_game = new CMerGame();
  g_area = new CGameArea(0);
  g_area->m_resRef = "FUZZAR";
  g_area->SetAreaSize(320, 240);
  // The add-effect messages pile up here and go after each input.
  g_queue = new CNetMessageQueue();
  g_area->m_pMessageQueue = g_queue;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(kProSize, 0);
  std::memcpy(file.data(), data, size < kProSize ? size : kProSize);
  file[8] = 3, file[9] = 0;
  std::optional<ProFileRecord> pro = ProFileRecord::Read(std::span<const uint8_t>(file.data(), file.size()));
  if (!pro) return 0;
  std::span<const uint8_t> rest = size > kProSize ? std::span<const uint8_t>(data + kProSize, size - kProSize)
                                                  : std::span<const uint8_t>();
  const uint8_t mode = rest.empty() ? 0 : rest.back();
  if (!rest.empty()) rest = rest.first(rest.size() - 1);
  std::vector<CGameSprite*> creatures;
  std::set<int32_t> keep;
  for (size_t at = 0; at + kPlacementSize <= rest.size() && creatures.size() < kMaxCreatures; at += kPlacementSize) {
    auto* c = new CGameSprite();
    int32_t id = -1;
    CObjectRegistry::Add(id, c);
    if (id < 0) {
      delete c;
      break;
    }
    c->m_id = id;
    c->m_bDeleteOnRemove = 0;
    c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, rest[at + 2]);
    c->GetLiveStats().m_nLevel1 = rest[at + 3];
    c->AddToArea(g_area, {kAt.x + int8_t(rest[at]), kAt.y + int8_t(rest[at + 1])}, 0, 0);
    creatures.push_back(c);
    keep.insert(id);
  }
  g_area->SortObjectsByY();
  auto* p = new CProjectileArea(*pro, nullptr, CResRef("FUZZPRO"));
  int32_t id = -1;
  CObjectRegistry::Add(id, p);
  if (id < 0) {
    delete p;
  } else {
    p->m_id = id;
    p->AddToArea(g_area, kAt, 0, 0);
    p->m_fixedX = kAt.x * 1024;
    p->m_fixedY = kAt.y * 4096 / 3;
    p->m_targetPoint = (mode & 2) ? CPoint(kAt.x - 50, kAt.y + 30) : CPoint(kAt.x + 60, kAt.y);
    p->m_nSourceId = creatures.empty() ? -1 : creatures.front()->m_id;
    p->m_bLanded = 1;
    p->AddEffect(vortan::NewEffect(12));
    CActiveEffect* toSource = vortan::NewEffect(17);
    toSource->m_target = 9;
    p->AddEffect(toSource);
    p->Detonate(mode & 1);
    // The projectile may have gone with its triggers; a few ticks of it
    // (and of its children) while it is there.
    for (int tick = 0; tick < 4; ++tick) {
      if (vortan::ResolveObject(id) != p) break;
      p->Update();
    }
  }
  ClearProjectiles(keep);
  for (CGameSprite* c : creatures) {
    if (c->m_pArea != nullptr) c->RemoveFromArea();
    CObjectRegistry::Remove(c->m_id);
    delete c;
  }
  g_queue->DeleteAll();
  return 0;
}
