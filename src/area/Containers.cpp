// Containers: construction from the area file, ground piles, the per-frame update and the catch-up on time.
#include "area/Containers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "area/AreaObjectKinds.h"
#include "area/AreaSetUp.h"
#include "area/GameArea.h"
#include "framework/app/Options.h"
#include "framework/core/C2DATable.h"
#include "game/GameServices.h"
#include "game/GameVariables.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/records/CItemInstance.h"

namespace {

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void Put16(uint8_t* p, int32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

bool ExpireTrapHighlights() { return GetOptionInt("Game Options", "Expire Trap Highlights", 0) != 0; }

// One item record from a treasure-table row: name, the three charge
// counts and the wear ("%hi"), the flags ("%d").
CGameContainer::ItemRecord RowItem(const C2DATable& table, int16_t row) {
  CGameContainer::ItemRecord out{};
  const CString& name = table.GetAt(CPoint(0, row));
  std::memcpy(out.data(), name.GetString(), std::min<size_t>(8, size_t(name.GetLength())));
  short v[4] = {};
  for (int c = 0; c < 4; ++c) std::sscanf(table.GetAt(CPoint(c + 1, row)).GetString(), "%hi", &v[c]);
  int flags = 0;
  std::sscanf(table.GetAt(CPoint(5, row)).GetString(), "%d", &flags);
  // Record order: name, wear, three charge counts, flags.
  Put16(out.data() + 8, v[3]);
  for (int c = 0; c < 3; ++c) Put16(out.data() + 10 + 2 * c, v[c]);
  for (int b = 0; b < 4; ++b) out[16 + b] = uint8_t(uint32_t(flags) >> (8 * b));
  return out;
}

bool IsEmptyRecord(const CGameContainer::ItemRecord& item) { return item[0] == 0; }

void EnterName(CGameArea* area, const uint8_t* name32, int32_t id) {
  size_t start = 0;
  while (start < 32 && name32[start] == ' ') ++start;
  if (start == 32 || name32[start] == 0) return;
  CGameVariable v;
  v.SetName(std::string_view(reinterpret_cast<const char*>(name32), strnlen(reinterpret_cast<const char*>(name32), 32)));
  v.m_intValue = id;
  area->m_scriptNames.SetVariable(v);
}

bool Register(CGameContainer* c, CGameArea* area) {
  int32_t id = -1;
  CObjectRegistry::Add(id, c);
  if (id == -1) {
    delete c;
    return false;
  }
  c->AddToArea(area, c->m_pos, 0, 1);
  return true;
}

}  // namespace

namespace vortan {

CGameContainer* CreateContainer(CGameArea* area, const uint8_t* record, const uint8_t* vertices,
                                uint16_t vertexCount, const uint8_t* items, uint32_t itemCount) {
  auto* c = new CGameContainer();
  std::memcpy(c->m_record.data(), record, CGameContainer::kRecordSize);
  uint8_t* r = c->m_record.data();
  c->m_containerType = U16(r + CGameContainer::kRecType);
  const int32_t x = U16(r + CGameContainer::kRecX), y = U16(r + CGameContainer::kRecY);
  const bool pile = c->m_containerType == CGameContainer::kGroundPile;
  if (pile && U32(r + 0x38) == 0 && U32(r + 0x3C) == 0) {
    Put16(r + CGameContainer::kRecLeft, (x / 16) * 16);
    Put16(r + CGameContainer::kRecRight, (x / 16 + 1) * 16 - 1);
    Put16(r + CGameContainer::kRecTop, (y / 12) * 12);
    Put16(r + CGameContainer::kRecBottom, (y / 12 + 1) * 12 - 1);
  }
  c->m_bounds = CRect(U16(r + 0x38), U16(r + 0x3A), U16(r + 0x3C) + 1, U16(r + 0x3E) + 1);
  c->m_scriptName = CString(reinterpret_cast<const char*>(r), int(strnlen(reinterpret_cast<const char*>(r), 32)));
  c->m_nLockDifficulty = U16(r + 0x26);
  c->m_flags = U32(r + 0x28);
  for (int k = 0; k < 4; ++k) c->m_trap[k] = U16(r + 0x2C + 2 * k);
  c->m_launch = CPoint(U16(r + 0x34), U16(r + 0x36));
  uint8_t name[8];
  std::memcpy(name, r + 0x48, 8);
  c->m_trapScript = CResRef(name);
  std::memcpy(name, r + 0x78, 8);
  c->m_keyItem = CResRef(name);
  c->m_nLockpickString = U32(r + 0x84);

  // Outline, simplified as it is read.
  const uint32_t firstVertex = U32(r + CGameContainer::kRecFirstVertex);
  const uint16_t count = U16(r + CGameContainer::kRecVertexCount);
  for (uint32_t i = 0; i < count && vertices != nullptr && firstVertex + i < vertexCount; ++i) {
    const uint8_t* v = vertices + size_t(firstVertex + i) * 4;
    c->m_outline.push_back(CPoint(U16(v), U16(v + 2)));
  }
  c->m_outline.resize(SimplifyOutline(c->m_outline.data(), c->m_outline.size()));

  // Items; a "T2" name is a treasure table.
  const uint32_t firstItem = U32(r + CGameContainer::kRecFirstItem);
  const uint32_t items32 = U32(r + CGameContainer::kRecItemCount);
  for (uint32_t i = 0; i < items32 && items != nullptr && firstItem + i < itemCount; ++i) {
    CGameContainer::ItemRecord item;
    std::memcpy(item.data(), items + size_t(firstItem + i) * CGameContainer::kItemRecordSize,
                CGameContainer::kItemRecordSize);
    if (item[0] == 'T' && item[1] == '2') {
      uint8_t table[8];
      std::memcpy(table, item.data(), 8);
      C2DATable t;
      t.Load(CResRef(table));
      for (int16_t row = 0; row < t.m_nSizeY; ++row) {
        CGameContainer::ItemRecord made = RowItem(t, row);
        if (!IsEmptyRecord(made)) c->m_items.push_back(made);
      }
      continue;
    }
    if (!IsEmptyRecord(item)) c->m_items.push_back(item);
  }

  c->m_pos = pile ? CPoint((c->m_bounds.left + c->m_bounds.right - 1) / 2, (c->m_bounds.top + c->m_bounds.bottom - 1) / 2)
                  : CPoint(x, y);
  if (!Register(c, area)) return nullptr;
  c->m_bDelete = 0;
  c->m_bNew = 0;
  EnterName(area, r, c->m_id);
  return c;
}

CGameContainer* CreateGroundPile(CGameArea* area, const CRect& rect) {
  auto* c = new CGameContainer();
  c->m_containerType = CGameContainer::kGroundPile;
  c->m_bounds = rect;
  c->m_pos = CPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  c->m_nLockpickString = 0xFFFFFFFF;
  if (!Register(c, area)) return nullptr;
  c->m_bDelete = 0;
  c->m_bNew = 1;
  return c;
}

void CompactItems(CGameContainer& container) {
  auto& items = container.m_items;
  items.erase(std::remove_if(items.begin(), items.end(), IsEmptyRecord), items.end());
}

}  // namespace vortan

void CGameContainer::Update() {
  if (m_bDelete) {
    RemoveFromArea();  // leaves the area, the registry, and deletes this
    return;
  }
  m_bNew = 0;
  if (ExpireTrapHighlights() && m_nHighlightCountdown > 0) --m_nHighlightCountdown;
}

bool CGameContainer::AdvanceTime(uint32_t ticks) {
  m_bNew = 0;
  if (ExpireTrapHighlights()) {
    m_nHighlightCountdown = ticks >= uint32_t(m_nHighlightCountdown > 0 ? m_nHighlightCountdown : 0)
                                ? 0
                                : int16_t(m_nHighlightCountdown - int32_t(ticks));
  }
  if (ticks > CGameArea::kTicksPerDay && m_containerType == kGroundPile && (m_flags & 0x40) == 0) {
    vortan::CompactItems(*this);
    // Critical items (bit 0 of the item header's flags) stay; the rest go.
    std::vector<ItemRecord> kept;
    for (const ItemRecord& item : m_items) {
      uint8_t name[8];
      std::memcpy(name, item.data(), 8);
      CItemInstance instance(CResRef(name), 0, 0, 0, 0, 0);
      if ((instance.GetItemFlags() & 1) != 0) kept.push_back(item);
    }
    m_items.swap(kept);
    if (m_items.empty()) m_bDelete = 1;
  }
  return true;
}
