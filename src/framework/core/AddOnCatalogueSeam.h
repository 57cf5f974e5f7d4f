// The add-on content catalogue as the resource manager sees it: how many add-ons there are and their names.
#pragma once

#include <cstdint>

namespace vortan {

// The resource manager names the add-on that owns a missing archive by
// comparing the archive's title with the catalogue's entry names. The
// catalogue itself is built elsewhere; until it is, the null catalogue below
// answers that there are no add-ons.
class AddOnCatalogueSeam {
 public:
  virtual ~AddOnCatalogueSeam() = default;
  virtual int32_t GetCount() const = 0;
  // Entry names, 1-based; null outside 1..GetCount().
  virtual const char* GetName(int32_t index) const = 0;
};

class NullAddOnCatalogue : public AddOnCatalogueSeam {
 public:
  int32_t GetCount() const override { return 0; }
  const char* GetName(int32_t) const override { return nullptr; }
};

namespace detail {
inline AddOnCatalogueSeam*& AddOnCatalogueSlot() {
  static AddOnCatalogueSeam* slot = nullptr;
  return slot;
}
}  // namespace detail

// The catalogue in use; never null.
inline const AddOnCatalogueSeam& GetAddOnCatalogue() {
  static const NullAddOnCatalogue none;
  if (const AddOnCatalogueSeam* c = detail::AddOnCatalogueSlot()) return *c;
  return none;
}
// Installs a catalogue (not owned); null restores the null one.
inline void SetAddOnCatalogue(AddOnCatalogueSeam* catalogue) { detail::AddOnCatalogueSlot() = catalogue; }

}  // namespace vortan
