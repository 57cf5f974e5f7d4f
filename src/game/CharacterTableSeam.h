// The menus' Lua table "characters" as the game reaches it: rebuilding one creature's entry.
#pragma once

#include <cstdint>
#include <vector>

namespace vortan {

// Rebuilds the entry of the Lua table "characters" under a creature's ID,
// which the character record, inventory and creation menus read. The
// stand-in keeps the IDs it was asked for (the entry's fields come with the
// character record's export); the menus' bindings install the real one.
// Header-only, so that the game can reach it below the scripting library.
class ICharacterTableExport {
 public:
  virtual ~ICharacterTableExport() = default;
  virtual void ExportCharacterTable(int32_t creatureId) { exported.push_back(creatureId); }
  std::vector<int32_t> exported;
};

namespace detail {
inline ICharacterTableExport*& CharacterTableExportSlot() {
  static ICharacterTableExport* installed = nullptr;
  return installed;
}
}  // namespace detail

// The installed export, else the stand-in.
inline ICharacterTableExport& CharacterTableExport() {
  static ICharacterTableExport standIn;
  ICharacterTableExport* e = detail::CharacterTableExportSlot();
  return e != nullptr ? *e : standIn;
}
// Installs an export (null: the stand-in again); not owned.
inline void SetCharacterTableExport(ICharacterTableExport* e) { detail::CharacterTableExportSlot() = e; }

}  // namespace vortan
