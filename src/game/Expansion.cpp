// The running game turned into a game of the expansion campaign: its flags, world, the party's experience, equipment, familiars, powers, variables, dialogs and scripts.
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <strings.h>

#include "ai/CScript.h"
#include "creature/GameSprite.h"
#include "creature/PartyMemberHooks.h"
#include "effects/CActiveEffect.h"
#include "framework/core/C2DATable.h"
#include "framework/core/Log.h"
#include "framework/core/ProcessContext.h"
#include "framework/resources/CResource.h"
#include "framework/resources/TableResources.h"
#include "rules/tables/GameRulesSeam.h"
#include "rules/tables/GameRulesSeam.h"
#include "game/ExpansionNames.h"
#include "game/GameServices.h"
#include "game/ItemStacks_local.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageAddEffect.h"
#include "net/NetMessageSetDialog.h"
#include "net/NetMessageSetVariable.h"
#include "net/NetMessages.h"

namespace {

// Opcodes of the effects this code builds: the first raises a member's experience, the second goes
// to a companion that leaves, and the other three tie a new familiar to its owner.
constexpr uint16_t kOpcodeExperience = 104;
constexpr uint16_t kOpcodeRemoval = 168;
constexpr uint16_t kOpcodeFamiliarBond = 195;
constexpr uint16_t kOpcodeFamiliarHold = 268;
constexpr uint16_t kOpcodeFamiliarLink = 196;
constexpr uint8_t kFamiliarAllegiance = 3;
// Passed over both when story items are handed over and when a member is tested for having no
// equipment, so an item in this slot counts for neither.
constexpr int32_t kFistSlot = 10;
// Stands for no particular slot: it is passed to the swap calls for ground piles as well as for
// party members.
constexpr int16_t kAnyBackpackSlot = 32767;
constexpr int32_t kFirstBackpackSlot = 18, kLastBackpackSlot = 33;
constexpr uint32_t kLeaveTextColour = 0x96F5F5;
constexpr uint32_t kBagThreshold = 1750000;
constexpr int32_t kCreatureType = 1009;

// The earlier campaign's familiar items and what each becomes; a later row
// wins when a member carries several.
constexpr struct {
  const char* item;
  // Serves as two resource names: the carried item is renamed to it, and the familiar's creature
  // file is then loaded by the same name. A new row therefore needs both an item and a creature
  // called this.
  const char* expansion;
} kFamiliarItems[] = {{"famcat", "famcat25"}, {"famdust", "famdus25"}, {"famfair", "famfai25"},
                      {"famfer", "famfer25"}, {"famimp", "famimp25"}, {"fampsd", "fampsd25"},
                      {"famquas", "famqua25"}, {"famrab", "famrab25"}};

// Innate powers of the members after the first: one new power per copy of
// the old one.
constexpr struct {
  const char* old;
  // May equal the old name, as with SPIN103 and SPIN106. Those powers are removed and added again
  // like the others, so copies have to be counted before the removal.
  const char* now;
} kInnatePowers[] = {{"SPIN101", "SPIN200"}, {"SPIN102", "SPIN201"}, {"SPIN103", "SPIN103"},
                     {"SPIN104", "SPIN202"}, {"SPIN105", "SPIN203"}, {"SPIN106", "SPIN106"}};
// Removed from every member handled in the party loop, then given back to the one in the first
// character slot, who gets none of the new powers in the table above.
constexpr const char* kLeaderPower = "SPIN822";

// The game's own party queue takes precedence; the queue of the current services is the fallback
// and may be null.
CNetMessageQueue* MessageQueue(const CMerGame& game) {
  if (game.m_pPartyMessageQueue != nullptr) return game.m_pPartyMessageQueue;
  return vortan::CurrentGameServices().queue;
}

// Takes ownership of the message. With no queue the message is destroyed on return and nothing is
// sent, so callers need no check of their own.
void Post(const CMerGame& game, std::unique_ptr<CNetMessage> message) {
  if (CNetMessageQueue* q = MessageQueue(game)) q->Add(std::move(message));
}

// Fills a record with the given values and dispelResist 0, and leaves its other fields as the
// record's constructor set them. Source and target are object ids; both points are default ones.
std::unique_ptr<CActiveEffect> MakeEffect(uint16_t opcode, uint8_t timing, uint32_t param1, uint32_t param2,
                                          int32_t source, int32_t target) {
  ItemEffectRecord record;
  record.opcode = opcode;
  record.param1 = param1;
  record.param2 = param2;
  record.timing = timing;
  record.dispelResist = 0;
  return std::unique_ptr<CActiveEffect>(
      CActiveEffect::CreateFromRecord(record, EffectSourcePoint(), source, EffectTargetPoint(), target));
}

void PostEffect(const CMerGame& game, std::unique_ptr<CActiveEffect> effect, int32_t target) {
  Post(game, std::make_unique<CNetMessageAddEffect>(target, std::move(effect), 0));
}

CString ScriptNameOf(const CGameSprite& c) {
  // The name field holds up to 32 characters and may have no terminator when full, so the length
  // is bounded instead of trusting the string to end.
  const auto* name = reinterpret_cast<const char*>(c.m_scriptName);
  return CString(name, int(strnlen(name, 32)));
}

// The creature file's experience, with what a dual-classed member earned
// in its new class.
uint32_t MemberExperience(const CGameSprite& c) {
  uint32_t xp = c.m_baseStats.U32(CCreatureFileHeader::kXP);
  uint8_t first = 0, second = 0;
  const CScriptObjectSpec& spec = c.GetAIType();
  spec.GetClassPair(first, second);
  // Added only when the class pair holds two different classes; for an equal pair the file's
  // experience is the whole answer.
  if (first != second) xp += c.GetLiveStats().GetClassExperience(spec.m_Class, first, spec.m_Class, spec.m_Class);
  return xp;
}

bool SessionActive() { return vortan::SessionActive(vortan::CurrentGameServices()); }

// A new item into the first free backpack slot, else onto a ground pile at
// the creature's feet. An item without its file is not made, as with the
// starting equipment; one that finds no place at all leaves play (logged).
void AddItemToInventory(CMerGame& game, CGameSprite& c, const char* name) {
  const CResRef ref(name);
  if (dimmFindResource(ref, CItemInstance::kResourceType, false) == nullptr) {
    vortan::LogError("Expansion: no item %s to give", name);
    return;
  }
  auto* item = new CItemInstance(ref, 1, 0, 0, 0, CItemInstance::kIdentified);
  for (int32_t s = kFirstBackpackSlot; s <= kLastBackpackSlot; ++s) {
    if (vortan::detail::SlotItem(c, s) != nullptr) continue;
    vortan::detail::ExchangeSlotItem(c, s, item);
    vortan::detail::PostSpriteEquipment(game, c);
    return;
  }
  const int32_t pile = game.FindOrCreateGroundPile(c.m_id);
  uint32_t word = 0xFFFFFFFFu;
  // The swap takes the item by reference, so success needs both the result 1 and a null pointer
  // afterwards. Anything still held is passed to the game's deferred items below.
  if (pile != -1 && game.SwapContainerItem(pile, uint16_t(kAnyBackpackSlot), item, word, 65535, 1) == 1 &&
      item == nullptr)
    return;
  vortan::LogError("Expansion: no room for %s", name);
  if (item != nullptr) game.AddDeferredItem(item);
}

// The story items (item flag 0x04) of a creature that leaves go to the
// first party member here that takes them, else onto the ground at its
// feet; one that finds no place stays with the creature.
void HandOverPlotItems(CMerGame& game, CGameSprite& c) {
  for (int32_t slot = 0; slot < CGameSpriteEquipment::kSlotCount; ++slot) {
    if (slot == kFistSlot) continue;
    CItemInstance* item = vortan::detail::SlotItem(c, slot);
    if (item == nullptr || (item->GetItemFlags() & 0x4) == 0) continue;
    c.UnequipItem(slot, false);
    // Read while the item is still at hand: after a successful swap the pointer is null and the
    // feedback line could no longer name it.
    const uint32_t nameText = item->GetName();
    CItemInstance* hand = vortan::detail::ExchangeSlotItem(c, slot, nullptr);
    for (int32_t i = 0; i < game.m_nPartySize && hand != nullptr; ++i) {
      CGameSprite* m = game.GetPartyCreature(i);
      // The leaving creature is skipped even if it is still listed in the party, and so are
      // members that another machine controls.
      if (m == nullptr || m == &c || !m->IsControlledHere()) continue;
      uint32_t strref = 0xFFFFFFFFu;
      if (game.SwapInventorySlotItem(int16_t(i), hand, kAnyBackpackSlot, strref, 65535, 1, 1, 0) == 1 &&
          hand == nullptr)
        game.DisplayFeedback(3, int32_t(nameText));
    }
    if (hand != nullptr) {
      const int32_t pile = game.FindOrCreateGroundPile(c.m_id);
      uint32_t word = 0xFFFFFFFFu;
      if (pile != -1) game.SwapContainerItem(pile, uint16_t(kAnyBackpackSlot), hand, word, 65535, 1);
    }
    // Nobody took the item and no pile could hold it, so it returns to the slot it came from. It
    // was unequipped above and is not equipped again here.
    if (hand != nullptr) vortan::detail::ExchangeSlotItem(c, slot, hand);
  }
  vortan::detail::PostSpriteEquipment(game, c);
}

// The copies of an innate power a creature holds: its memorised copies
// (the known list keeps each power once), one when it is only known.
int32_t InnateCopies(CGameSprite& c, const CResRef& name) {
  int32_t copies = 0;
  for (int32_t n = 0; const CCreatureFileMemorizedSpell* m = c.GetMemorizedInnateSpell(0, n); ++n)
    if (CResRef(m->m_spell) == name) ++copies;
  // A power without memorised copies still counts once when known. Two memorised copies give 2,
  // none but known gives 1, and neither gives 0.
  if (copies == 0 && CGameSprite::SpellListIndexOf(name, c.m_knownSpellsInnate) >= 0) copies = 1;
  return copies;
}

// The familiar creature of the expansion item: following the party, out of
// play, of the familiar allegiance, bound to its owner by three effects.
void MakeExpansionFamiliar(CMerGame& game, CGameSprite& owner, const CResRef& name) {
  CResourceHolder<kCreatureType> holder;
  holder.SetResRef(name);
  const uint8_t* image = holder.GetData();
  if (image == nullptr) {
    vortan::LogError("Expansion: no familiar creature %s", name.ToString().GetString());
    return;
  }
  const std::string resource = name.ToString().GetString();
  auto* f = new CGameSprite(image, holder.GetDataSize(), 0, 0xFFFFFFFFu, 0, 0, 0x7FFFFFFF, -1, -1, 0, true,
                            resource.c_str());
  f->SetResRef(name);
  game.AddToNpcListB(f->m_id);
  // Out of play: scripts still find it by its script name.
  if (f->m_pArea != nullptr) f->RemoveFromArea();
  if (const CString script = ScriptNameOf(*f); !script.IsEmpty()) {
    CGameVariable v;
    v.SetName(script.GetString());
    v.m_intValue = f->m_id;
    game.m_removedCreatures.SetVariable(v);
  }
  CScriptObjectSpec spec = f->GetAIType();
  spec.m_EnemyAlly = kFamiliarAllegiance;
  // The allegiance is set through the object specs and also written into the live and file specs,
  // so that all of them agree.
  f->SetObjectSpecs(spec, false, false);
  f->m_liveSpec.m_EnemyAlly = kFamiliarAllegiance;
  f->m_fileSpec.m_EnemyAlly = kFamiliarAllegiance;

  // Read as a signed 16-bit value and halved with the fraction dropped: 31 hit points give -15 as
  // the first effect's parameter, carried as an unsigned number.
  const int32_t hp = int16_t(f->m_baseStats.U16(CCreatureFileHeader::kHitPoints));
  PostEffect(game, MakeEffect(kOpcodeFamiliarBond, 9, uint32_t(-(hp / 2)), 0x400000, owner.m_id, f->m_id), f->m_id);
  PostEffect(game, MakeEffect(kOpcodeFamiliarHold, 1, 0, 0, owner.m_id, f->m_id), f->m_id);
  PostEffect(game, MakeEffect(kOpcodeFamiliarLink, 9, game.m_bExpansionTables ? 2 : 0, 0, owner.m_id, f->m_id), f->m_id);
}

}  // namespace

namespace vortan {

// Looks for the campaign's row without regard to case and falls back to DEFAULT when the name is
// empty or no row matches.
ExpansionCampaignNames ReadExpansionCampaignNames(const std::string& campaign) {
  ExpansionCampaignNames names;
  C2DATable table;
  vortan::Load2DA(table, CResRef(kExpansionNamesTable));
  CString row(campaign.c_str());
  bool found = false;
  for (const CString& r : table.m_pNamesY)
    if (!campaign.empty() && strcasecmp(r.GetString(), campaign.c_str()) == 0) found = true;
  if (!found) row = "DEFAULT";
  // A cell equal to the table's default becomes an empty string, which the transition skips when
  // it compares companions and sets markers.
  auto cell = [&](const char* column) {
    const CString& value = table.GetAt(CString(column), row);
    return value == table.m_default ? CString() : value;
  };
  // The order is a contract with the transition, which acts on the index: 0 and 1 leave the party,
  // 2 and 3 cast a spell on themselves.
  static constexpr const char* kCompanions[] = {"LEAVES", "LEAVES_UNEQUIP", "CASTS_661", "CASTS_678"};
  static constexpr const char* kMarkers[] = {"DREAM_A1", "DREAM_B", "DREAM_C1", "DREAM_C2", "DREAM_A2"};
  for (int i = 0; i < 4; ++i) names.companions[i] = cell(kCompanions[i]);
  for (int i = 0; i < 5; ++i) names.dreamMarkers[i] = cell(kMarkers[i]);
  return names;
}

}  // namespace vortan

// Changes an existing variable in place or adds a new one, in this game's table alone. A caller
// that wants other machines to know posts a CNetMessageSetVariable beside it.
void CMerGame::SetGlobalVariable(const char* name, int32_t value) {
  if (CGameVariable* v = m_variables.FindVariable(name)) {
    v->m_intValue = value;
    return;
  }
  CGameVariable v;
  v.SetName(name);
  v.m_intValue = value;
  m_variables.SetVariable(v);
}

// Tops a member up to the expansion's starting experience and returns the amount given. With a
// start of 1000, a member at 400 gets 600, and one at 1000 or more gets 0 and posts nothing. The
// early return also keeps the unsigned subtraction from wrapping.
uint32_t CMerGame::GiveExpansionExperience(CGameSprite& c, uint32_t xp) {
  const uint32_t start = vortan::GetStartExperience().mpXp;
  if (xp >= start) return 0;
  const uint32_t deficit = start - xp;
  SetGlobalVariable("XPGiven", int32_t(deficit));
  Post(*this, std::make_unique<CNetMessageSetVariable>("GLOBAL", "XPGiven", int32_t(deficit), 0, c.m_id, c.m_id));
  PostEffect(*this, MakeEffect(kOpcodeExperience, 1, deficit, 0, c.m_id, c.m_id), c.m_id);
  return deficit;
}

// Runs in two forms. Engine mode 2 clears variables and journal, tops up experience and places the
// party, then returns. Otherwise the world and game script are replaced first, then the earlier
// campaign's markers are set, and each member is converted in turn. A previousXp of -1 means there
// is none.
void CMerGame::TransitionToExpansion(uint32_t newStart, uint32_t lobbyStart, int32_t previousXp) {
  m_bExpansion = 1;
  if (m_bExpansionTables) return;
  const int32_t count = m_nPartySize < kPartySlots ? m_nPartySize : kPartySlots;

  if (vortan::EngineMode() == 2) {
    if (m_bExpansionAreas) return;
    // Cleared before the members are handled, because topping up their experience writes XPGiven
    // into these same variables.
    m_variables.Clear();
    m_journal.Clear();
    for (int32_t i = 0; i < count; ++i) {
      CGameSprite* c = vortan::ResolveCreature(m_characterSlots[i]);
      if (c == nullptr) continue;
      GiveExpansionExperience(*c, MemberExperience(*c));
      bool empty = true;
      for (int slot = 0; slot <= 38 && empty; ++slot)
        if (slot != kFistSlot && slot < CGameSpriteEquipment::kSlotCount && c->m_equipment[slot] != nullptr)
          empty = false;
      // Starting equipment goes only to a member whose checked slots are all empty, so carried
      // gear is left alone.
      if (empty) m_rules.GiveStartingEquipment(*c, false);
    }
    CResRef area;
    CPoint at;
    m_rules.GetStartAreaMultiplayer(area, at);
    if (!m_bNewGame) MovePartyToNewWorld(CString("WorldM25"), area.ToString(), at.x, at.y);
    else m_worldMap.Read(CResRef("WorldM25"));
    m_bExpansionAreas = 1;
    // Done after either branch has put the new world map in place, since the mark belongs to that
    // map.
    m_worldMap.SetAreaVisited(0, area);
    return;
  }

  MovePartyToNewWorld(CString("WorldM25"), CString("AR4000"), 1300, 1840);
  // Has to be settled before the party loop: a familiar's link effect takes parameter 2 when this
  // flag is set and 0 when it is not. It also makes a later call return early.
  if (!m_bCampaignSet) m_bExpansionTables = 1;
  ReplaceGameScript(CString("VORTAN25"));
  SetGlobalVariable("INCRX", 1);

  // The earlier campaign's companions and dream markers.
  const vortan::ExpansionCampaignNames names =
      vortan::ReadExpansionCampaignNames(m_bCampaignSet ? m_activeCampaignName : std::string());
  if (CGameSprite* first = vortan::ResolveCreature(m_characterSlots[0])) {
    const CString marks[] = {CString("StartMP"),       names.dreamMarkers[0], names.dreamMarkers[1],
                             CString("HadSlayerDream"), names.dreamMarkers[2], names.dreamMarkers[3],
                             names.dreamMarkers[4]};
    for (const CString& name : marks) {
      if (name.IsEmpty()) continue;
      SetGlobalVariable(name.GetString(), 1);
      Post(*this, std::make_unique<CNetMessageSetVariable>("GLOBAL", name.GetString(), 1, 0, first->m_id, first->m_id));
    }
  }

  const uint32_t start = vortan::GetStartExperience().mpXp, cap = vortan::GetStartExperience().xpCap;
  // Unsigned, so that no previous experience (-1) counts as start + 1.
  const uint32_t sincePrevious = start - uint32_t(previousXp);
  const C2DATable& pdialog = m_rules.Table(RuleTable::PDIALOG);
  uint32_t total = 0;
  for (int32_t k = 0; k < count; ++k) {
    CGameSprite* c = vortan::ResolveCreature(m_characterSlots[k]);
    if (c == nullptr) continue;
    const uint32_t xp = MemberExperience(*c);
    const CString row = ScriptNameOf(*c);

    // Companions of the earlier campaign: two leave, two cast a power.
    bool removed = false;
    int32_t companion = -1;
    for (int32_t i = 0; i < 4 && companion == -1; ++i)
      if (!names.companions[i].IsEmpty() && strcasecmp(row.GetString(), names.companions[i].GetString()) == 0)
        companion = i;
    if (companion == 0 || companion == 1) {
      bool wasOverflow = false;
      // Leaving the party comes first, so the story items go to those who remain and the leader
      // looked up below comes from the party as it then stands. The removal effect is posted last,
      // once the items are handed over.
      RemoveFromParty(c->m_id, wasOverflow, 1);
      HandOverPlotItems(*this, *c);
      if (companion == 1) c->UnequipItem(2, false);
      PostEffect(*this, MakeEffect(kOpcodeRemoval, 0, 0, 0, c->m_id, c->m_id), c->m_id);
      const int32_t leader = GetGroupLeaderId();
      Post(*this, std::make_unique<CNetMessageDisplayTextRef>(0xFFFFFFFFu, companion == 0 ? 0xF0052Au : 0xF00529u, 0,
                                                              kLeaveTextColour, leader, leader));
      // Holds back the first slot's new-start equipment, bag and extra equipment below. The rest
      // of the loop still runs for a member that has left.
      removed = true;
    } else if (companion == 2) {
      c->CastSpellOnSelf(CResRef("SPIN661"));
    } else if (companion == 3 && c->GetAIType().m_Alignment == 0x12) {
      c->CastSpellOnSelf(CResRef("SPIN678"));
    }

    // Equipment, or the lobby's bag.
    if ((newStart != 0 && k == 0 && !removed) || (previousXp != -1 && sincePrevious <= cap)) {
      // Reached by the first slot on a new start, or by each member when the gap to a known
      // previous experience is within the cap. With a start of 1000, a previous 400 gives 600,
      // while 1200 wraps to 4294967096 and fails any smaller cap.
      m_rules.GiveStartingEquipment(*c, false);
    } else if ((newStart != 0 || lobbyStart != 0) && k == 0 && !removed) {
      // The larger bag needs both the member's experience and the gap to the previous one at the
      // threshold or above, and no active session.
      const bool large = xp >= kBagThreshold && sincePrevious >= kBagThreshold && !SessionActive();
      AddItemToInventory(*this, *c, large ? "BAG19A" : "BAG19");
    }

    // Familiars: every carried familiar item turns into its expansion
    // version; the last one found gives the familiar creature.
    CResRef familiar;
    for (const auto& f : kFamiliarItems) {
      const int32_t slot = c->FindItemSlot(CResRef(f.item), 0, false, false);
      if (slot < 0) continue;
      // Renames the item where it lies, so it keeps its slot. This happens even if the creature
      // file later proves to be missing.
      c->m_equipment[slot]->SetResRef(CResRef(f.expansion));
      familiar = CResRef(f.expansion);
    }
    if (familiar.IsValid()) MakeExpansionFamiliar(*this, *c, familiar);

    // Innate powers.
    if (k == 0) {
      for (const auto& p : kInnatePowers) c->RemoveMemorizedSpell(CResRef(p.old));
      c->RemoveMemorizedSpell(CResRef(kLeaderPower));
      c->AddKnownSpell(CResRef(kLeaderPower), false);
    } else {
      int32_t copies[std::size(kInnatePowers)] = {};
      // All counts are taken before the first removal. A member with two copies of SPIN101 then
      // has SPIN200 added twice.
      for (size_t i = 0; i < std::size(kInnatePowers); ++i) copies[i] = InnateCopies(*c, CResRef(kInnatePowers[i].old));
      for (const auto& p : kInnatePowers) c->RemoveMemorizedSpell(CResRef(p.old));
      c->RemoveMemorizedSpell(CResRef(kLeaderPower));
      for (size_t i = 0; i < std::size(kInnatePowers); ++i)
        for (int32_t n = 0; n < copies[i]; ++n) c->AddKnownSpell(CResRef(kInnatePowers[i].now), true);
    }

    if (newStart != 0) {
      SetGlobalVariable("StartMP", 1);
      Post(*this, std::make_unique<CNetMessageSetVariable>("GLOBAL", "StartMP", 1, 0, c->m_id, c->m_id));
    }
    // Tests the experience read at the top of the loop, before any top-up, so it still tells
    // whether the member came in below the start.
    if (xp < start && newStart == 0 && !removed && k == 0) m_rules.GiveStartingEquipment(*c, true);
    total += GiveExpansionExperience(*c, xp);

    // Dialogs and the override script of the expansion's columns.
    CString interaction;
    m_rules.GetInteractionDialogFile(interaction, row);
    vortan::CreaturePartyHooks().SetInteractionDialog(*c, interaction);
    const CString join = m_rules.GetJoinDialogFile(row);
    // A member without a join dialog of its own gets the shared MULTIJ. The default is taken from
    // the PDIALOG table.
    const CString dialog = join == pdialog.m_default ? CString("MULTIJ") : join;
    vortan::CreaturePartyHooks().SetDialog(*c, dialog);
    if (SessionActive()) Post(*this, std::make_unique<CNetMessageSetDialogResRef>(c->m_id, dialog));
    const CString& script = pdialog.GetAt(CString("25OVERRIDE_SCRIPT_FILE"), row);
    // The script in slot 0 is replaced only when the table names one; otherwise the member keeps
    // what it has.
    if (!(script == pdialog.m_default)) c->SetScript(0, new CScript(CResRef(script), false));
  }

  // The expansion's amulet, once in the party.
  bool carried = false;
  for (int32_t i = 0; i < m_nPartySize && !carried; ++i) {
    CGameSprite* m = vortan::ResolveCreature(m_portraitOrder[i]);
    if (m == nullptr) continue;
    // Looks in the member's own slots and then inside the containers it carries, so an amulet kept
    // in a bag also prevents a second one.
    carried = m->FindItemSlot(CResRef("AMUL27"), 0, false, false) != -1 ||
              m->CountItemInContainers(CResRef("AMUL27"), 1, 0xFFFF) > 0;
  }
  if (!carried)
    if (CGameSprite* leader = vortan::ResolveCreature(GetGroupLeaderId())) AddItemToInventory(*this, *leader, "AMUL27");

  // One line with the sum for the whole party, left out when nobody needed a top-up.
  if (total > 0) DisplayFeedback(2, int32_t(total));
}
