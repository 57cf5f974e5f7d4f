// The effect object: its base constructor, the factory over the class table, copies, equality and the image forms.
#include "effects/CActiveEffect.h"

#include <array>

#include "effects/EffectBodies_local.h"
#include "effects/EffectClasses_local.h"
#include "effects/EffectItemsVisuals_local.h"
#include "effects/EffectOutOfPlay_local.h"
#include "effects/EffectDisplay_local.h"
#include "effects/EffectProxies_local.h"
#include "effects/StatModifier_local.h"
#include "effects/Summoning_local.h"
#include "effects/EffectUpperRange_local.h"
#include "effects/EffectSequencers_local.h"
#include "effects/EffectMovement_local.h"
#include "area/GameArea.h"
#include "area/objects/AreaObject.h"
#include "framework/resources/CResource.h"
#include "framework/resources/SoundResource.h"
#include "game/GameServices.h"
#include "game/TimerWorld.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessages.h"

namespace {

using vortan::EffectClassInfo;
using vortan::EffectDice;

using Maker = CActiveEffect* (*)(const ItemEffectRecord&, const EffectSourcePoint&, int32_t, const EffectTargetPoint&,
                                 bool);

// Builds effect objects from opcodes and converts them to and from the item and file record forms.
// An opcode is looked up in Table, which gives its serving class and the reading of the record's
// two dice fields; BodyOf then picks the Make instance that constructs the object. NewEffect and
// CreateEffectFromEffectRecord both go through CreateFromRecord, which sets creator and creation
// time after construction. The shared constructor and ToItemEffectRecord mirror each other and
// must change together. The sound methods play locally and also queue a message for the other
// machines.
template <class T>
CActiveEffect* Make(const ItemEffectRecord& r, const EffectSourcePoint& s, int32_t id, const EffectTargetPoint& t,
                    bool dice) {
  return new T(r, s, id, t, dice);
}

// One past the highest opcode. It sizes both arrays of Table, and FindEffectClass tests against it
// before indexing.
constexpr uint32_t kOpcodeLimit = 368;

// Opcodes 347..359 and 364 are gaps inside the range. They have entries in the table but count as
// absent, so the factory returns null for them.
bool HasClass(uint32_t opcode) { return opcode < kOpcodeLimit && !(opcode >= 347 && opcode <= 359) && opcode != 364; }

// The class serving an opcode: most opcodes have their own, a few groups
// share the class of their lowest opcode.
uint16_t ClassOf(uint32_t opcode) {
  // A shared opcode takes over the body and the dice rule of its class, while the object keeps its
  // own opcode: 324 is built as class 318 but still stores 324 in m_opcode.
  switch (opcode) {
    case 241: return 5;
    case 317: return 16;
    case 116: return 47;
    case 113: case 118: case 121: case 313: case 338: case 360: return 110;
    case 255: return 122;
    case 149: case 150: case 319: return 125;
    case 176: return 126;
    case 331: return 127;
    case 185: return 175;
    case 324: return 318;
    default: return uint16_t(opcode);
  }
}

// Chooses how a record's diceCount and diceSides are understood: always as dice, as dice only when
// param2 or special is non-zero, or as a maximum and minimum level. It expects a class number from
// ClassOf, not a raw opcode.
EffectDice DiceOf(uint16_t cls) {
  switch (cls) {
    case 12: case 17: case 18: case 333: return EffectDice::kDice;
    case 127: return EffectDice::kSpecial;
    case 218: return EffectDice::kParam2;
    default: return EffectDice::kLevels;
  }
}

// The written bodies by class; every other class is the stand-in until its
// body lands here.
Maker BodyOf(uint16_t cls) {
  // The order of the tests matters: these two classes are settled before the row lookup, and a
  // class that has a modifier row never gets to the switch, even if a case names it.
  if (cls == 218 || cls == 314) return &Make<CEffectSkins>;
  if (vortan::detail::FindStatModifierRow(cls) != nullptr) return &Make<CEffectStatModifier>;
  // Only class numbers arrive here. Opcode 116 comes in as 47, for example, so a case for 116
  // would never be reached; a new body for a shared opcode needs a change in ClassOf first.
  switch (cls) {
    // These classes use the modifier body whether or not the lookup above finds a row for them.
    case 0: case 1: case 6: case 10: case 15: case 19: case 21: case 22: case 23:
    case 27: case 28: case 29: case 30: case 31: case 33: case 34: case 35:
      return &Make<CEffectStatModifier>;
    case 12: return &Make<CEffect12>;
    case 13: return &Make<CEffect13>;
    case 17: return &Make<CEffect17>;
    case 18: return &Make<CEffect18>;
    case 20: return &Make<CEffect20>;
    case 67: return &Make<CEffect67>;
    case 68: return &Make<CEffect68>;
    case 127: return &Make<CEffect127>;
    // Also serves opcode 241, which ClassOf maps to 5.
    case 5: return &Make<CEffect5>;
    case 7: case 8: case 9: return &Make<CEffectColour>;
    case 26: return &Make<CEffect26>;
    case 32: return &Make<CEffect32>;
    case 74: return &Make<CEffect74>;
    case 2: case 3: case 4: case 11: case 14: case 16: case 24: case 38: case 39: case 40: case 45: case 46:
    case 47: case 48: case 56: case 57: case 63: case 64: case 65: case 69: case 70: case 72: case 75: case 76:
    case 77: case 79: case 80: case 81: case 109: case 128:
      return &Make<CEffectCondition>;
    case 100: case 101: case 102: case 120: return &Make<CEffectImmunityEntry>;
    case 55: return &Make<CEffect55>;
    case 134: return &Make<CEffect134>;
    case 43: return &Make<CEffect43>;
    case 53: return &Make<CEffect53>;
    case 71: return &Make<CEffect71>;
    case 169: return &Make<CEffect169>;
    case 51: case 52: return &Make<CEffectTint>;
    case 41: return &Make<CEffect41>;
    case 115: return &Make<CEffect115>;
    case 117: return &Make<CEffect117>;
    case 42: case 62: return &Make<CEffectSpellSlots>;
    case 58: return &Make<CEffect58>;
    case 82: return &Make<CEffect82>;
    case 103: return &Make<CEffect103>;
    case 105: return &Make<CEffect105>;
    case 107: return &Make<CEffect107>;
    case 111: return &Make<CEffect111>;
    case 112: return &Make<CEffect112>;
    case 119: return &Make<CEffect119>;
    case 122: return &Make<CEffect122>;
    case 123: return &Make<CEffect123>;
    case 124: return &Make<CEffect124>;
    case 126: return &Make<CEffect126>;
    // Seven opcodes end here: 110 itself and 113, 118, 121, 313, 338 and 360 through ClassOf.
    case 110: return &Make<CEffectNoOp>;
    // Reached by opcodes 125, 149, 150 and 319.
    case 125: return &Make<CEffectDoneAtOnce>;
    case 151: return &Make<CEffect151>;
    case 168: return &Make<CEffect168>;
    case 186: return &Make<CEffect186>;
    case 187: return &Make<CEffect187>;
    case 192: return &Make<CEffect192>;
    case 195: return &Make<CEffect195>;
    case 196: return &Make<CEffect196>;
    case 209: return &Make<CEffect209>;
    case 210: return &Make<CEffect210>;
    case 211: return &Make<CEffect211>;
    case 212: return &Make<CEffect212>;
    case 213: return &Make<CEffect213>;
    case 236: return &Make<CEffect236>;
    case 237: return &Make<CEffect237>;
    case 180: return &Make<CEffect180>;
    case 135: return &Make<CEffect135>;
    case 138: return &Make<CEffect138>;
    case 139: return &Make<CEffect139>;
    case 140: return &Make<CEffect140>;
    case 141: return &Make<CEffect141>;
    case 142: return &Make<CEffect142>;
    case 152: return &Make<CEffect152>;
    case 153: return &Make<CEffect153>;
    case 154: return &Make<CEffect154>;
    case 155: return &Make<CEffect155>;
    case 156: return &Make<CEffect156>;
    case 157: return &Make<CEffect157>;
    case 158: return &Make<CEffect158>;
    case 159: return &Make<CEffect159>;
    case 170: return &Make<CEffect170>;
    case 174: return &Make<CEffect174>;
    case 215: return &Make<CEffect215>;
    case 181: return &Make<CEffect181>;
    case 175: return &Make<CEffect175>;
    case 177: return &Make<CEffect177>;
    case 178: return &Make<CEffect178>;
    case 179: return &Make<CEffect179>;
    case 182: return &Make<CEffect182>;
    case 183: return &Make<CEffect183>;
    case 143: return &Make<CEffect143>;
    case 146: return &Make<CEffect146>;
    case 147: return &Make<CEffect147>;
    case 148: return &Make<CEffect148>;
    case 171: return &Make<CEffect171>;
    case 172: return &Make<CEffect172>;
    case 214: return &Make<CEffect214>;
    case 232: return &Make<CEffect232>;
    case 256: return &Make<CEffect256>;
    case 258: return &Make<CEffect258>;
    case 260: return &Make<CEffect260>;
    case 234: return &Make<CEffect234>;
    case 257: return &Make<CEffect257>;
    case 223: case 226: case 227: case 228: case 259: return &Make<CEffectSpellPool>;
    case 333: return &Make<CEffect333>;
    case 366: return &Make<CEffect366>;
    case 326: return &Make<CEffect326>;
    case 217: return &Make<CEffect217>;
    case 225: return &Make<CEffect225>;
    case 238: return &Make<CEffect238>;
    case 283: return &Make<CEffect283>;
    case 222: return &Make<CEffect222>;
    case 274: return &Make<CEffect274>;
    case 342: return &Make<CEffect342>;
    case 343: return &Make<CEffect343>;
    case 252: return &Make<CEffect252>;
    case 311: return &Make<CEffect311>;
    case 327: return &Make<CEffect327>;
    case 304: return &Make<CEffect304>;
    case 307: return &Make<CEffect307>;
    case 339: return &Make<CEffect339>;
    case 198: return &Make<CEffect198>;
    case 83: case 197: case 199: case 202: case 203: case 204: case 205: case 206: case 207:
      return &Make<CEffectProtectionEntry>;
    case 200: case 201: return &Make<CEffectLevelPool>;
    case 50: case 61: return &Make<CEffectColorPulse>;
    case 25: return &Make<CEffect25>;
    case 78: return &Make<CEffect78>;
    case 98: return &Make<CEffect98>;
    case 235: return &Make<CEffect235>;
    case 272: return &Make<CEffect272>;
    case 96: return &Make<CEffect96>;
    case 231: return &Make<CEffect231>;
    case 239: return &Make<CEffect239>;
    case 253: return &Make<CEffect253>;
    case 254: return &Make<CEffect254>;
    case 265: return &Make<CEffect265>;
    case 269: return &Make<CEffect269>;
    case 273: return &Make<CEffect273>;
    case 298: return &Make<CEffect298>;
    case 309: return &Make<CEffect309>;
    case 320: return &Make<CEffect320>;
    case 322: return &Make<CEffect322>;
    case 365: return &Make<CEffect365>;
    case 243: return &Make<CEffect243>;
    case 244: return &Make<CEffect244>;
    case 251: return &Make<CEffect251>;
    case 261: return &Make<CEffect261>;
    case 264: return &Make<CEffect264>;
    case 316: return &Make<CEffect316>;
    case 329: return &Make<CEffect329>;
    case 330: return &Make<CEffect330>;
    case 334: return &Make<CEffect334>;
    case 335: return &Make<CEffect335>;
    case 336: return &Make<CEffect336>;
    case 340: return &Make<CEffect340>;
    case 219: return &Make<CEffect219>;
    case 248: return &Make<CEffect248>;
    case 249: return &Make<CEffect249>;
    case 267: return &Make<CEffect267>;
    case 296: return &Make<CEffect296>;
    case 318: return &Make<CEffect318>;
    case 344: return &Make<CEffect344>;
    case 345: return &Make<CEffect345>;
    case 301: case 341: case 361: case 362: return &Make<CEffectResourceCondition>;
    case 216: return &Make<CEffect216>;
    case 136: case 160: case 161: case 162: case 163: case 164: return &Make<CEffectCure>;
    case 220: case 221: case 224: case 229: case 230: case 240: case 242: case 266: case 270: case 279: case 321:
    case 337: case 363:
      return &Make<CEffectRemoval>;
    // A class without a body still gets an object, so the factory's callers see null only for an
    // opcode that has no class at all.
    default: return &Make<CEffectStandIn>;
  }
}

// Filled once for the whole opcode range. The info of an absent opcode is filled too and means
// nothing, so present has to be checked first, as FindEffectClass does.
struct Table {
  std::array<EffectClassInfo, kOpcodeLimit> info{};
  std::array<bool, kOpcodeLimit> present{};
  Table() {
    for (uint32_t op = 0; op < kOpcodeLimit; ++op) {
      present[op] = HasClass(op);
      info[op] = {ClassOf(op), DiceOf(ClassOf(op))};
    }
  }
};

const Table& GetTable() {
  // Never destroyed before program exit, so the pointers FindEffectClass hands out stay valid and
  // must not be freed.
  static const Table table;
  return table;
}

}  // namespace

namespace vortan {

const EffectClassInfo* FindEffectClass(uint32_t opcode) {
  const Table& t = GetTable();
  // The bound is tested before present is indexed. Opcode 364 gives null, and 331 gives the entry
  // with class 127.
  return opcode < kOpcodeLimit && t.present[opcode] ? &t.info[opcode] : nullptr;
}

// Makes an effect with the default record for its opcode, default points and -1 as source and
// creator. The result is null for an opcode without a class; otherwise it comes from new and
// nothing here keeps it, so the caller has to.
CActiveEffect* NewEffect(uint16_t opcode) {
  ItemEffectRecord record;
  InitItemEffectRecord(record, opcode);
  return CActiveEffect::CreateFromRecord(record, EffectSourcePoint(), -1, EffectTargetPoint(), -1);
}

CActiveEffect* CreateEffectFromEffectRecord(const EffectFileRecord& image) {
  // Only the opcode goes through the factory; the image then replaces
  // everything the constructor set, the creation time included.
  ItemEffectRecord record;
  record.opcode = uint16_t(image.m_opcode);
  CActiveEffect* effect = CActiveEffect::CreateFromRecord(record, EffectSourcePoint(), -1, EffectTargetPoint(), -1);
  // The opcode has already fixed the C++ class, which copying the image cannot change. The
  // delivery role and reserved bytes also stay as constructed, since CopyBaseFields preserves
  // them.
  if (effect != nullptr) effect->CopyBaseFields(image);
  return effect;
}

}  // namespace vortan

// Answers from the object's present values, so for the param2 and special rules the answer changes
// when those members do. ToItemEffectRecord relies on it to pick the pair of members that was
// filled at construction.
uint32_t CEffectStandIn::UsesDice() const {
  const EffectClassInfo* info = vortan::FindEffectClass(m_opcode);
  if (info == nullptr) return 0;
  switch (info->dice) {
    case EffectDice::kDice: return 1;
    case EffectDice::kParam2: return m_param2 != 0;
    case EffectDice::kSpecial: return m_special != 0;
    case EffectDice::kLevels: break;
  }
  return 0;
}

// Copies an item record into the wider members of the effect. The creation time is not set here,
// and the Make functions pass no creatorId, so an object built without CreateFromRecord lacks both
// until someone sets them.
CActiveEffect::CActiveEffect(const ItemEffectRecord& r, const EffectSourcePoint& source, int32_t sourceId,
                             const EffectTargetPoint& target, bool dice, int32_t creatorId) {
  m_opcode = r.opcode;
  m_target = r.target;
  m_power = r.power;
  m_param1 = r.param1;
  m_param2 = r.param2;
  // The dispellable and bypass bits of the timing word become flags; any
  // further high bits stay part of the mode.
  const uint16_t word = r.TimingWord();
  // A timing word of 0x0302 gives flags 3 and mode 2; 0x1101 gives flag 1 and mode 0x1001, as only
  // the two flag bits are taken out.
  if (word & 0x100) m_flags |= 1;
  if (word & 0x200) m_flags |= 2;
  m_timing = uint32_t(word & ~0x300u);
  m_duration = r.duration;
  m_originalDuration = r.duration;
  m_probability1 = r.probability1;
  m_probability2 = r.probability2;
  m_resource = CResRef(r.resource);
  // The same two record fields have two meanings. A count of 3 and sides of 6 become three
  // six-sided dice, or else maximum level 3 and minimum level 6. The pair not chosen keeps its
  // default, so a body has to read the pair that matches its dice rule.
  if (dice) {
    m_diceCount = r.diceCount;
    m_diceSides = r.diceSides;
  } else {
    m_maxLevel = r.diceCount;
    m_minLevel = r.diceSides;
  }
  m_savingThrowType = r.savingThrowType;
  m_savingThrowBonus = r.savingThrowBonus;
  m_special = r.special;
  m_sourcePoint = source.point;
  m_targetPoint = target.point;
  m_sourceId = sourceId;
  m_creatorId = creatorId;
}

CActiveEffect* CActiveEffect::CreateFromRecord(ItemEffectRecord& record, const EffectSourcePoint& source,
                                               int32_t sourceId, const EffectTargetPoint& target, int32_t creatorId) {
  // Sides of all one bits count as none. This alters the caller's record, and does so even when
  // the opcode turns out to have no class.
  if (record.diceSides == 0xFFFFFFFFu) record.diceSides = 0;
  const EffectClassInfo* info = vortan::FindEffectClass(record.opcode);
  if (info == nullptr) return nullptr;
  CActiveEffect* effect = nullptr;
  // Class 127 is handled apart because here the opcode and not the special word decides about
  // dice, so the kSpecial rule in its table entry is not consulted.
  if (info->classOpcode == 127) {
    // Summoning from a table serves two opcodes; the second reads dice and
    // says so in bit 0 of its special word.
    const bool dice = record.opcode == 331;
    effect = BodyOf(127)(record, source, sourceId, target, dice);
    // Set after construction, because the constructor copies the record's special word. The record
    // itself is left without the bit.
    if (dice) effect->m_special |= 1;
  } else {
    bool dice = false;
    // Must choose as UsesDice later does for the same effect, or ToItemEffectRecord would write
    // out the pair that was never filled. A class 218 record with param2 0 is read as levels, with
    // param2 2 as dice.
    switch (info->dice) {
      case EffectDice::kDice: dice = true; break;
      case EffectDice::kParam2: dice = record.param2 != 0; break;
      case EffectDice::kSpecial: dice = record.special != 0; break;
      case EffectDice::kLevels: break;
    }
    effect = BodyOf(info->classOpcode)(record, source, sourceId, target, dice);
  }
  // The bodies' common constructor signature has no creator, so it is filled in here for every
  // class alike, overwriting whatever the constructor left.
  effect->m_creatorId = creatorId;
  effect->m_creationTime = vortan::GetWorldTimer().m_gameTime;
  return effect;
}

CActiveEffect* CActiveEffect::CreateFromRecord(const ItemEffectRecord& record, const EffectSourcePoint& source,
                                               int32_t sourceId, const EffectTargetPoint& target, int32_t creatorId) {
  // The other overload may change diceSides, so it gets a copy. The copy also has to be non-const:
  // passing record itself would select this overload again and recurse without end.
  ItemEffectRecord own = record;
  return CreateFromRecord(own, source, sourceId, target, creatorId);
}

// Compares only part of the state. Two effects that differ just in resource, special word, dice,
// levels, saving throw, flags or target point count as equal, so this is no test for identical
// copies.
bool CActiveEffect::IsEqual(const CActiveEffect& o) const {
  return m_opcode == o.m_opcode && m_param1 == o.m_param1 && m_param2 == o.m_param2 && m_timing == o.m_timing &&
         m_duration == o.m_duration && m_sourcePoint == o.m_sourcePoint && m_sourceId == o.m_sourceId &&
         m_target == o.m_target && m_probability1 == o.m_probability1 && m_probability2 == o.m_probability2 &&
         m_power == o.m_power;
}

// Copies values between existing objects without changing the C++ class of the target. The
// delivery role, the reserved bytes and m_sound are not taken over, so the target keeps its own
// sound.
CActiveEffect& CActiveEffect::operator=(const CActiveEffect& o) {
  if (this == &o) return *this;
  CopyBaseFields(o);
  m_sourceId = o.m_sourceId;
  m_creatorId = o.m_creatorId;
  m_bSpent = o.m_bSpent;
  m_bPermanent = o.m_bPermanent;
  m_bMatchOpcode = o.m_bMatchOpcode;
  m_bMatchParam2 = o.m_bMatchParam2;
  m_bMatchParam1 = o.m_bMatchParam1;
  return *this;
}

void CActiveEffect::CopyBaseFields(const EffectFileRecord& image) {
  // The assignment below replaces the whole record part, so the two values that belong to this
  // object are set aside first and put back afterwards.
  const uint32_t role = m_deliveryRole;
  uint8_t reserved[sizeof m_reserved];
  std::copy(std::begin(m_reserved), std::end(m_reserved), reserved);
  static_cast<EffectFileRecord&>(*this) = image;
  m_deliveryRole = role;
  std::copy(std::begin(reserved), std::end(reserved), m_reserved);
  // Has to follow the assignment, which brings in the names just as the image spells them.
  NormalizeResName(m_resource);
  NormalizeResName(m_resource2);
  NormalizeResName(m_resource3);
}

// Goes back to the narrower item form, so something is lost: target, power and probabilities keep
// their low byte, and the points, ids and creation time are dropped. The original duration goes
// too: an effect with m_duration 30 and m_originalDuration 100 is rebuilt with 30 in both.
ItemEffectRecord CActiveEffect::ToItemEffectRecord() const {
  ItemEffectRecord r;
  InitItemEffectRecord(r, uint16_t(m_opcode));
  r.target = uint8_t(m_target);
  r.power = uint8_t(m_power);
  r.param1 = m_param1;
  r.param2 = m_param2;
  // Reverses the constructor's split: mode 0x1001 with flag 1 becomes 0x1101 again. Flag bits
  // other than 1 and 2 have no place in the word and are left out.
  r.SetTimingWord(uint16_t((m_timing & 0xFFFF) | ((m_flags & 1) ? 0x100 : 0) | ((m_flags & 2) ? 0x200 : 0)));
  r.duration = m_duration;
  r.probability1 = uint8_t(m_probability1);
  r.probability2 = uint8_t(m_probability2);
  m_resource.CopyTo(r.resource);
  // Writes back whichever pair the constructor filled, so count and sides return to the fields
  // they came from. A class whose UsesDice disagreed with the factory would lose them here.
  if (UsesDice()) {
    r.diceCount = m_diceCount;
    r.diceSides = m_diceSides;
  } else {
    r.diceCount = m_maxLevel;
    r.diceSides = m_minLevel;
  }
  r.savingThrowType = m_savingThrowType;
  r.savingThrowBonus = m_savingThrowBonus;
  r.special = m_special;
  return r;
}

namespace {

constexpr int32_t kEffectSoundChannel = 14;

// Every machine of a session plays an effect's sound: the message names the
// object as sender and target.
void AnnounceSound(const CResRef& name, const CAreaObject& object) {
  // The queue of the object's area comes first. An object outside an area, or in an area without a
  // queue, falls back to the game-wide one.
  CNetMessageQueue* queue = object.m_pArea != nullptr && object.m_pArea->m_pMessageQueue != nullptr
                                ? object.m_pArea->m_pMessageQueue
                                : vortan::CurrentGameServices().queue;
  // Without any queue no message is sent, and the sound still plays on this machine because the
  // callers start it separately.
  if (queue != nullptr) queue->Add(std::make_unique<CNetMessagePlaySound>(name, object.m_id, 0));
}

void StartAt(CSound& sound, const CResRef& name, const CAreaObject& object) {
  // The name is set first, since the looping question below concerns the sound just named.
  sound.SetResRef(name);
  // Only a sound that ends by itself is marked for release; a looping one has no end at which that
  // could happen.
  if (!sound.GetLooping()) sound.SetReleaseWhenDone(true);
  // An object without an area plays under kNoArea instead of an area slot.
  sound.SetChannel(kEffectSoundChannel, object.m_pArea != nullptr ? object.m_pArea->m_nSlot : CSound::kNoArea);
  sound.PlayAt(object.m_pos.x, object.m_pos.y, 0, 0);
}

}  // namespace

// Plays through the effect's own sound member, so one effect has at most one such sound: a second
// call cuts off the first. That also lets a looping sound be stopped later through m_sound.
void CActiveEffect::PlaySound(const CResRef& name, CAreaObject& object) {
  CSound& sound = m_sound.sound;
  sound.Stop();
  AnnounceSound(name, object);
  StartAt(sound, name, object);
  // A one-shot sound holds its samples in the voice once started; the
  // resource need not stay resident for it. It is unloaded whole, so a later
  // play reads and parses it again rather than finding it parsed but empty.
  if (!sound.GetLooping())
    if (CWavResource* wav = sound.GetRes()) dimmUnloadResource(wav);
}

// Uses a sound object of its own instead of m_sound, so a sound this effect started through
// PlaySound goes on undisturbed.
void CActiveEffect::PlaySoundAt(const CResRef& name, CAreaObject& object) {
  AnnounceSound(name, object);
  CSound sound;
  StartAt(sound, name, object);
}
