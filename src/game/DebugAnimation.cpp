// The debug keys that dress the first selected creature in every animation of a fixed list, and step its armour level.
#include <string>
#include <vector>

#include "creature/CreatureOrders.h"
#include "creature/GameSprite.h"
#include "creature/PartyMemberHooks.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/WorldScreenSeam.h"

namespace {

using Entry = CMerGame::DebugAnimation;

// Rows of one group: IDs from `first` in steps of `step`, one per name.
void AddGroup(std::vector<Entry>& out, uint16_t first, uint16_t step, const std::vector<std::string>& names) {
  uint16_t id = first;
  for (const std::string& name : names) {
    out.push_back({id, name});
    id = static_cast<uint16_t>(id + step);
  }
}

// Every base with every variant, "BASE VARIANT" (an empty variant: the base).
std::vector<std::string> Cross(const std::vector<std::string>& bases, const std::vector<std::string>& variants) {
  std::vector<std::string> out;
  for (const std::string& b : bases)
    for (const std::string& v : variants) out.push_back(v.empty() ? b : b + " " + v);
  return out;
}

std::vector<Entry> BuildList() {
  std::vector<Entry> list;
  // Characters: class family in the second nibble, gender in the third,
  // race in the fourth (60 rows).
  const char* classes[] = {"CLERIC", "FIGHTER", "MAGE", "THIEF", "MONK"};
  const uint16_t families[] = {0x6000, 0x6100, 0x6200, 0x6300, 0x6500};
  const char* races[] = {"HUMAN", "ELF", "DWARF", "HALFLING", "GNOME", "HALFORC"};
  for (int c = 0; c < 5; ++c)
    for (int g = 0; g < 2; ++g)
      for (int r = 0; r < 6; ++r)
        list.push_back({static_cast<uint16_t>(families[c] | (g << 4) | r),
                        std::string(classes[c]) + (g == 0 ? " MALE " : " FEMALE ") + races[r]});
  // Monsters (110 rows).
  AddGroup(list, 0x7100, 0x10,
           Cross({"GOBLIN", "KOBOLD", "ORC", "OGRE", "TROLL", "GNOLL", "SKELETON", "ZOMBIE", "GHOUL", "WIGHT", "SPIDER",
                  "BEETLE", "WORM", "SLIME", "GOLEM", "ELEMENTAL", "GIANT", "LIZARD MAN", "HOBGOBLIN", "BUGBEAR",
                  "WRAITH", "IMP"},
                 {"", "SMALL", "LARGE", "PALE", "DARK"}));
  // Animals (38 rows).
  AddGroup(list, 0xC100, 0x10,
           Cross({"WOLF", "BEAR", "BOAR", "RAT", "CAT", "DOG", "DEER", "HORSE", "COW", "CHICKEN", "SNAKE", "BAT", "CROW",
                  "EAGLE", "GULL", "SQUIRREL", "RABBIT", "GOAT", "BADGER"},
                 {"", "DIRE"}));
  // Townsfolk standing, sitting and sleeping, and walking (48 rows).
  const std::vector<std::string> folk = {"PEASANT MAN", "PEASANT WOMAN", "NOBLE MAN", "NOBLE WOMAN",
                                         "MERCHANT",    "BEGGAR",        "SAILOR",    "PRIEST",
                                         "SERVING GIRL", "GUARD",        "CHILD",     "OLD MAN"};
  for (int pose = 0; pose < 3; ++pose) {
    const char* prefix[] = {"STATIC ", "SITTING ", "SLEEPING "};
    std::vector<std::string> names;
    for (const std::string& f : folk) names.push_back(prefix[pose] + f);
    AddGroup(list, static_cast<uint16_t>(0x4000 + pose * 0x100), 0x10, names);
  }
  std::vector<std::string> walkers;
  for (const std::string& f : folk) walkers.push_back("WALKING " + f);
  AddGroup(list, 0xB100, 0x10, walkers);
  // A few people of the setting (8 rows).
  AddGroup(list, 0x6400, 0x01,
           {"MAGISTRATE HOLLEN", "SISTER VENNA", "CAPTAIN DRESK", "OLD MARREN", "THE TOLLKEEPER", "LADY ISBET",
            "BROTHER ANSEL", "WARDEN KORRIN"});
  return list;
}

}  // namespace

const std::vector<CMerGame::DebugAnimation>& CMerGame::DebugAnimationList() {
  static const std::vector<DebugAnimation> list = BuildList();
  return list;
}

void CMerGame::DebugCycleAnimation(uint16_t key) {
  if (key != '1' && key != '6' && key != '7') return;
  CGameSprite* c = vortan::ResolveCreature(m_selectionGroup.GetFirstId());
  if (c == nullptr) return;
  ICreaturePartyHooks& hooks = vortan::CreaturePartyHooks();
  vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world;
  if (key == '1') {
    m_nDebugArmourLevel = static_cast<uint16_t>(m_nDebugArmourLevel + 1);
    if (m_nDebugArmourLevel > '4') m_nDebugArmourLevel = '1';
    hooks.SetArmorLevel(*c, m_nDebugArmourLevel);
    const char text[] = {'A', 'r', 'm', 'o', 'r', ' ', 'L', 'e', 'v', 'e', 'l', ' ', char(m_nDebugArmourLevel), 0};
    if (world != nullptr) world->DisplayText(CString(), CString(text));
    return;
  }
  const std::vector<DebugAnimation>& list = DebugAnimationList();
  const int32_t count = static_cast<int32_t>(list.size());
  // The footprint follows the animation's size: lifted while it changes.
  const bool footprint = c->GetDrawListKind() != 2;
  ICreatureOrders& orders = vortan::CreatureOrders();
  if (footprint) orders.RemoveFromSearchMap(*c);
  int32_t index = m_nDebugAnimationIndex + (key == '6' ? -1 : 1);
  if (index < 0) index = count - 1;
  if (index >= count) index = 0;
  m_nDebugAnimationIndex = static_cast<int16_t>(index);
  hooks.ReplaceAnimation(*c, list[size_t(index)].id);
  if (world != nullptr) world->DisplayText(CString(), CString(list[size_t(index)].name.c_str()));
  if (footprint) orders.AddToSearchMap(*c);
}
