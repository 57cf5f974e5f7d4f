// Resource classes of the game formats that check a header and offer bounds-checked record accessors, and the small binary classes.
#pragma once

#include <cstdint>

#include "framework/resources/CResource.h"

// Effect-like binary records (wfx, vvc, vef, pro): the body follows a 4-byte
// tag.
class CBinaryResource : public CResource {
 public:
  bool Parse(uint8_t* data) override;
  const void* Body() const override { return m_body; }
  const uint8_t* m_body = nullptr;
};

// A format recognised by its 8 leading bytes (signature and version) only.
// Classes without record accessors are this with their own table.
class CHeaderResource : public CResource {
 public:
  bool Parse(uint8_t* data) override;

 protected:
  // The accepted signatures and versions, each 4 bytes as stored.
  virtual const char* const* Signatures() const = 0;
  virtual const char* const* Versions() const = 0;
  // Reads the format's table offsets; false (logged) when they lie outside.
  virtual bool ParseTables() { return true; }
  // A 16- or 32-bit field of the data, 0 when it lies outside.
  uint32_t Field16(uint32_t offset) const;
  uint32_t Field32(uint32_t offset) const;
  // The record of `size` bytes at `offset`, or null when it is not inside.
  const uint8_t* Record(uint64_t offset, uint64_t size) const;
  // Logs "<name>.<ext>: <what>" and answers false.
  bool Refuse(const char* what) const;
};

#define VORTAN_HEADER_RESOURCE(Class)                          \
  class Class : public CHeaderResource {                      \
   protected:                                                  \
    const char* const* Signatures() const override;            \
    const char* const* Versions() const override;              \
  };

VORTAN_HEADER_RESOURCE(CAreResource)
VORTAN_HEADER_RESOURCE(CChrResource)
VORTAN_HEADER_RESOURCE(CCreResource)
VORTAN_HEADER_RESOURCE(CDlgResource)
VORTAN_HEADER_RESOURCE(CEffResource)
VORTAN_HEADER_RESOURCE(CGamResource)
VORTAN_HEADER_RESOURCE(CStoResource)
VORTAN_HEADER_RESOURCE(CWmpResource)
#undef VORTAN_HEADER_RESOURCE

// Items and spells share their layout: a header with the ability table
// (records of kAbilitySize bytes) and the feature-block table (48 bytes each).
class CItmResource : public CHeaderResource {
 public:
  const uint8_t* GetAbility(int32_t i) const;
  int32_t GetAbilityEffectCount(int32_t i) const;
  const uint8_t* GetAbilityEffect(int32_t i, int32_t j) const;
  const uint8_t* GetGlobalEffect(int32_t i) const;
  // -1 when not parsed.
  int32_t GetGlobalEffectCount() const;

  const uint8_t* m_abilities = nullptr;
  const uint8_t* m_features = nullptr;
  const uint8_t* m_header = nullptr;

 protected:
  explicit CItmResource(uint32_t abilitySize) : m_abilitySize(abilitySize) {}
  const char* const* Signatures() const override;
  const char* const* Versions() const override;
  bool ParseTables() override;

 public:
  CItmResource() : CItmResource(56) {}

 private:
  uint32_t m_abilitySize;
  uint32_t m_abilityOffset = 0;
  uint32_t m_featureOffset = 0;
};

class CSplResource : public CItmResource {
 public:
  CSplResource() : CItmResource(40) {}

 protected:
  const char* const* Signatures() const override;
};

// User-interface layouts: the window table (offset at 0x10) and the control
// table (offset at 0x0C).
class CChuResource : public CHeaderResource {
 public:
  const uint8_t* GetWindows() const { return m_windows; }
  const uint8_t* GetControls() const { return m_controls; }
  const uint8_t* m_header = nullptr;
  const uint8_t* m_windows = nullptr;
  const uint8_t* m_controls = nullptr;

 protected:
  const char* const* Signatures() const override;
  const char* const* Versions() const override;
  bool ParseTables() override;
};

// Area tile layouts: overlays with their tile maps, doors, and the wall
// groups, polygons and vertices of the secondary header.
class CWedResource : public CHeaderResource {
 public:
  const uint8_t* GetOverlay(uint32_t i) const;
  const uint8_t* GetTilemapEntryByIndex(uint32_t i, int32_t k) const;
  const uint8_t* GetTilemapEntry(uint32_t i, int32_t x, int32_t y) const;
  const uint8_t* GetOverlayTileIndices(uint32_t i) const;
  uint32_t GetDoorCount() const;
  const uint8_t* GetDoors() const;
  const uint8_t* GetDoor(uint32_t i) const;
  const uint8_t* GetDoorTileCells() const;
  const uint8_t* GetPolygonIndexTable() const;
  const uint8_t* GetWallGroups() const { return m_wallGroups; }
  const uint8_t* GetPolygons() const { return m_polygons; }
  const uint8_t* GetVertices() const { return m_vertices; }

  const uint8_t* m_header = nullptr;
  const uint8_t* m_overlays = nullptr;
  const uint8_t* m_secondary = nullptr;
  const uint8_t* m_wallGroups = nullptr;
  const uint8_t* m_polygons = nullptr;
  const uint8_t* m_vertices = nullptr;

 protected:
  const char* const* Signatures() const override;
  const char* const* Versions() const override;
  bool ParseTables() override;

 private:
  // Offset of a pointer field's target, or nullptr when outside the data.
  const uint8_t* At(uint32_t offset) const;
};

// Character biographies: any resident text is accepted.
class CBioResource : public CResource {
 public:
  bool Parse(uint8_t* data) override { return data != nullptr; }
};

// INI resources: the INI reader reads the data itself.
class CIniResource : public CResource {
 public:
  void* m_ini = nullptr;
};
