// IDS lists for the script compiler's tests and fuzz targets: one trigger and one action per signature shape, objects and value lists.
#pragma once

#include <cstdint>
#include <cstring>

#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"

namespace vortan::testing {

// Trigger ids are status triggers (0x4000 and up) except Attacked.
inline constexpr const char* kTriggerIds =
    "IDS V1.0\n"
    "0x4000 NoParams()\n"
    "0x4001 SeeO(O:Object*)\n"
    "0x4002 NumI(I:Value*CLASS)\n"
    "0x4003 SeeOI(O:Object*,I:Count*EA)\n"
    "0x4004 TwoI(I:A*,I:B*)\n"
    "0x4005 ThreeI(I:A*,I:B*,I:C*)\n"
    "0x4006 OII(O:Object*,I:A*,I:B*)\n"
    "0x4007 OIII(O:Object*,I:A*,I:B*,I:C*)\n"
    "0x4008 Str(S:Text*)\n"
    "0x4009 StrI(S:Text*,I:Value*)\n"
    "0x400A StrO(S:Text*,O:Object*)\n"
    "0x400B StrOI(S:Text*,O:Object*,I:Value*)\n"
    "0x400C TwoS(S:A*,S:B*)\n"
    "0x400D Global(S:Name*,S:Area*,I:Value*)\n"
    "0x400E SSI(S:A*,S:B*,I:Value*)\n"
    "0x400F GlobalII(S:Name*,S:Area*,I:A*,I:B*CLASS)\n"
    "0x4010 SSII(S:A*,S:B*,I:A*,I:B*)\n"
    "0x4011 AtPoint(P:Point*)\n"
    "0x4012 Odd(X:What*)\n"
    "0x0002 Attacked(O:Object*,I:Style*)\n";

// The letter before each colon gives the parameter's kind, and a name after the asterisk, as in
// Hit's Style*CLASS, points to the value list for that number. Several names, such as TwoI and
// Odd, are also triggers under other ids, so a name alone does not tell which list it belongs to.
// SetGlobal and SSI have the same letters and differ only in names and id. The ids have gaps, so
// position in the list is not the id.
inline constexpr const char* kActionIds =
    "IDS V1.0\n"
    "0 NoAction()\n"
    "1 MoveP(P:Point*)\n"
    "2 MovePI(P:Point*,I:Face*)\n"
    "3 MovePII(P:Point*,I:A*,I:B*)\n"
    "4 Give(O:Object*,I:Count*,O:Other*)\n"
    "5 Attack(O:Target*)\n"
    "6 Wait(I:Seconds*)\n"
    "7 MoveOP(O:Target*,P:Point*)\n"
    "8 Swap(O:A*,O:B*)\n"
    "9 Hit(O:Target*,I:Style*CLASS)\n"
    "10 ActionOverride(O:Actor*,A:Action*)\n"
    "11 Play(S:Sound*)\n"
    "12 PlayI(S:Sound*,I:Volume*)\n"
    "13 SetGlobal(S:Name*,S:Area*,I:Value*)\n"
    "14 TwoI(I:A*,I:B*)\n"
    "15 CreateAt(S:Res*,O:Target*)\n"
    "16 SP(S:Res*,P:Point*)\n"
    "17 SPI(S:Res*,P:Point*,I:Face*)\n"
    "18 SS(S:A*,S:B*)\n"
    "19 OII(O:Target*,I:A*,I:B*)\n"
    "20 SII(S:Res*,I:A*,I:B*)\n"
    "21 SIII(S:Res*,I:A*,I:B*,I:C*)\n"
    "22 SOI(S:Res*,O:Target*,I:A*)\n"
    "23 SOII(S:Res*,O:Target*,I:A*,I:B*)\n"
    "24 SOIII(S:Res*,O:Target*,I:A*,I:B*,I:C*)\n"
    "25 SSPI(S:A*,S:B*,P:Point*,I:Face*)\n"
    "26 SSP(S:A*,S:B*,P:Point*)\n"
    "27 SOP(S:Res*,O:Target*,P:Point*)\n"
    "28 SSO(S:A*,S:B*,O:Target*)\n"
    "29 SSSO(S:A*,S:B*,S:C*,O:Target*)\n"
    "30 SSS(S:A*,S:B*,S:C*)\n"
    "31 OIII(O:Target*,I:A*,I:B*,I:C*)\n"
    "33 SetGlobalII(S:Name*,S:Area*,I:A*,I:B*)\n"
    "34 SSI(S:A*,S:B*,I:A*)\n"
    "35 SSII(S:A*,S:B*,I:A*,I:B*)\n"
    "36 ThreeI(I:A*,I:B*,I:C*)\n"
    "37 SetGlobalIII(S:Name*,S:Area*,I:A*,I:B*,I:C*)\n"
    "39 Say(O:Target*,S:Text*)\n"
    "40 SSIII(S:A*,S:B*,I:A*,I:B*,I:C*)\n"
    "41 Copy(S:A*,S:B*,S:C*,S:D*,I:Mode*)\n"
    "42 Odd(X:What*)\n"
    "297 Join(S:Name*,S:Area*)\n";

// These numbers belong to this list alone: the resolver tests reach the nearest enemy through
// function 12, while here NearestEnemyOf is 3. Object text compiled against this list therefore
// does not carry the numbers those tests use.
inline constexpr const char* kObjectIds =
    "IDS V1.0\n"
    "1 Myself\n"
    "2 LastAttackerOf\n"
    "3 NearestEnemyOf\n"
    "4 Player1\n"
    "5 Protagonist\n"
    "6 LeaderOf\n";

// Values between the entries, such as 200, have no name here.
inline constexpr const char* kEaIds = "IDS V1.0\n2 PC\n128 NEUTRAL\n255 ENEMY\n";
inline constexpr const char* kGeneralIds = "IDS V1.0\n1 HUMANOID\n2 ANIMAL\n";
inline constexpr const char* kRaceIds = "IDS V1.0\n1 HUMAN\n2 ELF\n";
// SeeOI draws on EA, while NumI, GlobalII and Hit draw on this list; 4 is a value inside its range
// without a name.
inline constexpr const char* kClassIds = "IDS V1.0\n3 CLERIC\n5 BARD\n";
inline constexpr const char* kSpecificIds = "IDS V1.0\n1 NORMAL\n";
inline constexpr const char* kGenderIds = "IDS V1.0\n1 MALE\n2 FEMALE\n";
// The id is in hexadecimal, unlike those of the other value lists, so a reader of these lists has
// to accept both forms.
inline constexpr const char* kAlignIds = "IDS V1.0\n0x11 LAWFUL_GOOD\n";

// Registers every list above as a resident IDS resource (type 1008): the
// first time, and again after a test dropped the table.
inline void InstallScriptIds() {
  // TRIGGER stands for the whole table: while it is present nothing is registered again, even if
  // another list has gone.
  if (dimmHasResource("TRIGGER", 1008)) return;
  const std::pair<const char*, const char*> lists[] = {
      {"TRIGGER", kTriggerIds}, {"ACTION", kActionIds},   {"OBJECT", kObjectIds},     {"EA", kEaIds},
      {"GENERAL", kGeneralIds}, {"RACE", kRaceIds},       {"CLASS", kClassIds},       {"SPECIFIC", kSpecificIds},
      {"GENDER", kGenderIds},   {"ALIGN", kAlignIds},
  };
  for (const auto& [name, text] : lists) {
    CResource* r = dimmFindResource(CResRef(name), 1008, true);
    // A name for which no resource comes back is skipped without an error. The cast only satisfies
    // the parameter type: string literals must not be written to, but they last as long as the
    // program, so the pointer stays valid. The length leaves out the terminating zero.
    if (r) dimmAttachData(r, reinterpret_cast<uint8_t*>(const_cast<char*>(text)), uint32_t(std::strlen(text)), false, true);
  }
}

}  // namespace vortan::testing
