// Compile-time proof that every bound class and its bound bases share one address.
//
// A box holds one void pointer, pushed as the most derived class and read
// back as whichever base a method is registered on. That read is right only
// when the base subobject starts at the object's own address: single
// inheritance, or the bound base first. These assertions fail the build when
// a class hierarchy changes so that it no longer holds.
#include "scripting/bindings/Bindings_local.h"

namespace vortan::bind::probe {

template <class Base, class Derived>
constexpr bool OneAddress(const Derived& object) {
  return static_cast<const void*>(static_cast<const Base*>(&object)) == static_cast<const void*>(&object);
}

// Never defined (and of external linkage, so no definition is expected in
// this file): only their addresses are taken, inside constant expressions.
extern const CVortanKestra kApp;
extern const CVortanEngine kEngine;
extern const CVortanProjector kProjector;
extern const CScreenStart kStart;
extern const CScreenCharacter kCharacter;
extern const CScreenStore kStore;
extern const CScreenConnection kConnection;
extern const CScreenWizSpell kWizSpell;
extern const CScreenPriestSpell kPriestSpell;
extern const CScreenWorld kWorld;
extern const CScreenMap kMap;
extern const CScreenWorldMap kWorldMap;
extern const CScreenJournal kJournal;
extern const CScreenInventory kInventory;
extern const CScreenOptions kOptions;
extern const CScreenMultiPlayer kMultiPlayer;
extern const CScreenChapter kChapter;
extern const CScreenLoad kLoad;
extern const CScreenSave kSave;
extern const CScreenCreateChar kCreateChar;
extern const CScreenCreateParty kCreateParty;
extern const CScreenMovies kMovies;

static_assert(OneAddress<CKestra>(kApp));
static_assert(OneAddress<CWarp>(kEngine));

#define VORTAN_SCREEN_ONE_ADDRESS(object) \
  static_assert(OneAddress<CVortanEngine>(object) && OneAddress<CWarp>(object), #object)
VORTAN_SCREEN_ONE_ADDRESS(kProjector);
VORTAN_SCREEN_ONE_ADDRESS(kStart);
VORTAN_SCREEN_ONE_ADDRESS(kCharacter);
VORTAN_SCREEN_ONE_ADDRESS(kStore);
VORTAN_SCREEN_ONE_ADDRESS(kConnection);
VORTAN_SCREEN_ONE_ADDRESS(kWizSpell);
VORTAN_SCREEN_ONE_ADDRESS(kPriestSpell);
VORTAN_SCREEN_ONE_ADDRESS(kWorld);
VORTAN_SCREEN_ONE_ADDRESS(kMap);
VORTAN_SCREEN_ONE_ADDRESS(kWorldMap);
VORTAN_SCREEN_ONE_ADDRESS(kJournal);
VORTAN_SCREEN_ONE_ADDRESS(kInventory);
VORTAN_SCREEN_ONE_ADDRESS(kOptions);
VORTAN_SCREEN_ONE_ADDRESS(kMultiPlayer);
VORTAN_SCREEN_ONE_ADDRESS(kChapter);
VORTAN_SCREEN_ONE_ADDRESS(kLoad);
VORTAN_SCREEN_ONE_ADDRESS(kSave);
VORTAN_SCREEN_ONE_ADDRESS(kCreateChar);
VORTAN_SCREEN_ONE_ADDRESS(kCreateParty);
VORTAN_SCREEN_ONE_ADDRESS(kMovies);
#undef VORTAN_SCREEN_ONE_ADDRESS

}  // namespace vortan::bind::probe
