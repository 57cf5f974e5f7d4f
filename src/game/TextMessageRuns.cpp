// The runs of the text messages (lines, strref lines, strings with sound, floating texts) and the wire form of the string with sound.
#include "game/TextMessageRuns.h"

#include "ai/ScriptedObject.h"
#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "area/objects/AreaFloatingText.h"
#include "audio/Sound.h"
#include "creature/GameSprite.h"
#include "framework/core/CTalkTable.h"
#include "game/FeedbackMessages.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/MessagePayload.h"
#include "game/ObjectRegistrySeam.h"
#include "game/WorldScreenSeam.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageDisplayText.h"

namespace vortan::text_messages {

namespace {

constexpr int32_t kDialogMode = 1282;
constexpr int32_t kRefSoundChannel = 6;
// Lines given by strref and strings with sound play on separate channels.
constexpr int32_t kStringSoundChannel = 14;
// The time for texts that do not follow a sound; the fade below applies to both sorts.
constexpr int32_t kFramesPerLine = 20;
constexpr uint16_t kFadeFrames = 7;

bool InOwnDialog() {
  // Without a game there is no dialog, so this never holds a line back then.
  const CMerGame* game = GetGame();
  return game != nullptr && game->m_nInteractionMode == kDialogMode;
}

bool DuplicateFloating() {
  const CMerGame* game = GetGame();
  // Tells whether a floating text is also written to the message window. It counts as on while
  // there is no game.
  return game == nullptr || game->m_options.m_bDuplicateFloatingText != 0;
}

// The world screen's message window; nothing while no world screen is
// there.
void WindowLine(const CString& name, const CString& text, uint32_t nameColour, uint32_t textColour, int32_t marker,
                uint8_t windowArg) {
  if (WorldScreenSeam* world = CurrentGameServices().world)
    world->DisplayTextColored(name, text, nameColour, textColour, marker, windowArg, 0, 1);
}

// A creature's text stands over its animation's top; other objects' at
// their point.
int32_t TextHeight(CAreaObject& object) {
  auto* creature = dynamic_cast<CGameSprite*>(&object);
  // Objects other than creatures have no animation to measure, so their text gets height 0.
  if (creature == nullptr) return 0;
  CRect frame;
  CPoint reference;
  if (creature->m_pAnimation != nullptr) creature->m_pAnimation->GetFrameRect(frame, reference, creature->m_posZ);
  return creature->m_posZ + frame.top;
}

// The frames per line and whether they are fixed: a spoken text stays for
// its sound's length.
struct TextTime {
  int32_t frames = kFramesPerLine;
  bool fixed = false;
};
TextTime TimeFor(const TalkEntry& entry) {
  TextTime t;
  // An entry without a sound keeps the defaults, 20 frames per line and not fixed.
  if (!entry.sound.resRef.IsValid()) return t;
  // This sound is only measured, never played. A duration of 3000 gives 50 + 15 = 65 frames.
  CSound probe;
  probe.SetResRef(entry.sound.resRef);
  t.frames = int32_t(probe.GetDuration() / 60) + 15;
  t.fixed = true;
  return t;
}

// The object's current floating text's ID; null for an object that keeps
// none.
int32_t* FloatingTextId(CAreaObject& object) {
  auto* scripted = dynamic_cast<CScriptedObject*>(&object);
  // Handing out the address lets Shown read the id and Remember write it through the same lookup.
  return scripted != nullptr ? &scripted->m_nFloatingTextId : nullptr;
}

CAreaFloatingText* Shown(CAreaObject& object) {
  const int32_t* id = FloatingTextId(object);
  // -1 means no text. The cast also gives null when the remembered id no longer resolves or now
  // belongs to some other kind of object.
  return id == nullptr || *id == -1 ? nullptr : dynamic_cast<CAreaFloatingText*>(ResolveObject(*id));
}

void Remember(CAreaObject& object, int32_t textId) {
  // For an object that keeps no id this does nothing, so its earlier text cannot be found again
  // and a new one appears beside it.
  if (int32_t* id = FloatingTextId(object)) *id = textId;
}

void Make(CAreaObject& object, const CPoint& at, int32_t z, const TextTime& time, const CString& text) {
  // A text lives in an area, so an object outside any area gets none.
  if (object.m_pArea == nullptr) return;
  // An area script runner's text belongs to no object: it stays where it
  // was put.
  CAreaObject* owner = object.GetObjectType() == CAreaObject::kTypeAreaScriptRunner ? nullptr : &object;
  // The id is remembered only if a text was really created; otherwise the object keeps the id it
  // had.
  if (CAreaFloatingText* made =
          CAreaFloatingText::Create(object.m_pArea, at, z, time.frames, kFadeFrames, text, time.fixed, owner))
    Remember(object, made->m_id);
}

}  // namespace

CString SpeakerName(uint32_t strref) {
  const int32_t s = int32_t(strref);
  // Strrefs -2 to -7 are not table entries but stand for portraits 0 to 5: -4 gives -2 - (-4) = 2.
  // They arrive unsigned, hence the cast, with 0xFFFFFFFE being -2. An empty portrait gives an
  // empty name.
  if (s >= -7 && s <= -2) {
    const CMerGame* game = GetGame();
    CGameSprite* member = game != nullptr ? ResolveCreature(game->GetPortraitId(-2 - s)) : nullptr;
    return member != nullptr ? member->GetNameText() : CString();
  }
  TalkEntry entry;
  if (CTalkTable* table = ApplicationTalkTable()) table->Lookup(strref, entry);
  return entry.text;
}

TalkEntry LookUpText(uint32_t strref) {
  TalkEntry entry;
  // Without a talk table the caller gets a default entry, so the result can be used without a
  // check.
  if (CTalkTable* table = ApplicationTalkTable()) table->Lookup(strref, entry);
  return entry;
}

void ReplaceFloatingText(CAreaObject& object, const CString& text, int32_t z, int32_t frames, bool fixed) {
  // Only a text in the object's present area is taken away. One left in another area stays there,
  // and the object merely goes on to remember the new one.
  if (CAreaFloatingText* shown = Shown(object); shown != nullptr && shown->m_pArea == object.m_pArea)
    shown->RemoveFromArea();
  Make(object, object.m_pos, z, TextTime{frames, fixed}, text);
}

void UpdateFloatingText(CAreaObject& object, const CPoint& at, const CString& text, int32_t z, int32_t frames,
                        bool fixed) {
  // Unlike ReplaceFloatingText, this rewrites the text already shown, which keeps its object and
  // id. A new one is made only when none stands in the object's present area.
  if (CAreaFloatingText* shown = Shown(object); shown != nullptr && shown->m_pArea == object.m_pArea) {
    shown->SetText(at, z, frames, kFadeFrames, text, fixed);
    Remember(object, shown->m_id);
    return;
  }
  Make(object, at, z, TextTime{frames, fixed}, text);
}

void RunDisplayText(const CNetMessageDisplayText& m) {
  const bool floating = m.m_flags[CNetMessageDisplayText::kFloating] != 0;
  const bool dialog = m.m_flags[CNetMessageDisplayText::kDialog] != 0;
  const CString name(m.m_name.c_str()), text(m.m_text.c_str());
  // Two things keep a line out of the window: an ongoing dialog, unless the line belongs to it,
  // and a floating text while duplicates are switched off. Neither stops the floating text below.
  if (!(!dialog && InOwnDialog()) && !(floating && !DuplicateFloating()))
    WindowLine(name, text, m.m_nameColour, m.m_textColour, m.m_speaker, m.m_flags[CNetMessageDisplayText::kWindowArg]);
  if (!floating) return;
  if (CAreaObject* target = ResolveObject(m.m_targetId))
    ReplaceFloatingText(*target, text, TextHeight(*target), kFramesPerLine, false);
}

void RunDisplayTextRef(const CNetMessageDisplayTextRef& m) {
  const CString name = SpeakerName(m.m_speaker);
  const TalkEntry entry = LookUpText(m.m_text);
  CAreaObject* target = ResolveObject(m.m_targetId);
  if (m.m_bSound != 0 && target != nullptr && entry.sound.resRef.IsValid()) {
    CSound sound;
    sound.SetResRef(entry.sound.resRef, 1, 1);
    // The channel first: whether the sound may outlive this object depends
    // on its channel's mode, and one that may not stops when it goes.
    sound.SetChannel(kRefSoundChannel, target->m_pArea != nullptr ? target->m_pArea->m_nSlot : CSound::kNoArea);
    // The local sound object ends with this block, so a sound that runs out by itself is marked to
    // release itself when done. A looping one has no such end.
    if (!sound.GetLooping()) sound.SetReleaseWhenDone(true);
    sound.Play(0);
  }
  // Mode 0 writes to the window only and mode 2 floats only. Other modes do both, provided
  // duplicates are switched on.
  if (m.m_mode != 2 && (m.m_bDialog != 0 || !InOwnDialog()) && (m.m_mode == 0 || DuplicateFloating()))
    WindowLine(name, entry.text, m.m_speakerColour, m.m_textColour, m.m_marker, m.m_windowArg);
  if (m.m_mode == 0 || target == nullptr) return;
  // The time follows the entry's sound even if the message asked for it not to be played.
  const TextTime time = TimeFor(entry);
  ReplaceFloatingText(*target, entry.text, TextHeight(*target), time.frames, time.fixed);
}

void RunFloatingTextRef(const CNetMessageFloatingTextRef& m) {
  const TalkEntry entry = LookUpText(m.m_text);
  CAreaObject* target = ResolveObject(m.m_targetId);
  if (target == nullptr) return;
  const TextTime time = TimeFor(entry);
  // The text stands at the message's own point with height 0, not over the target. The target
  // supplies the area and remembers the id. Nothing is written to the window and no sound is
  // played, though a sound still sets the time.
  UpdateFloatingText(*target, m.m_point, entry.text, 0, time.frames, time.fixed);
}

// The message classes keep a replaceable handler each, and these functions become theirs. The
// string with sound is not among them, as its Run is defined below.
void Install() {
  CNetMessageDisplayText::Installed() = RunDisplayText;
  CNetMessageDisplayTextRef::Installed() = RunDisplayTextRef;
  CNetMessageFloatingTextRef::Installed() = RunFloatingTextRef;
}

void Remove() {
  CNetMessageDisplayText::Installed() = nullptr;
  CNetMessageDisplayTextRef::Installed() = nullptr;
  CNetMessageFloatingTextRef::Installed() = nullptr;
}

}  // namespace vortan::text_messages

using vortan::payload::Reader;
using vortan::payload::Writer;

// The order and widths here are the wire form, and Unmarshal must read the same sequence. A field
// added to one has to be added to the other at the same place.
void CNetMessageDisplayStringSound::Marshal(std::vector<uint8_t>& payload) const {
  Writer w;
  w.ReferenceOrNone(m_targetId);
  w.U32(m_name);
  w.U32(m_text);
  w.U32(m_nameColour);
  w.U32(m_textColour);
  w.U32(uint32_t(m_marker));
  w.U8(m_windowArg);
  w.U8(m_bFloating);
  payload = w.Take();
}

bool CNetMessageDisplayStringSound::Unmarshal(std::span<const uint8_t> packet) {
  Reader r(packet);
  uint32_t marker = 0;
  // Reading stops at the first field that fails, and bytes left over after the last one also
  // reject the packet. Fields read before a failure have already been overwritten, so a message
  // that returned false should not be run.
  if (!r.Optional(m_targetId) || !r.U32(m_name) || !r.U32(m_text) || !r.U32(m_nameColour) || !r.U32(m_textColour) ||
      !r.U32(marker) || !r.U8(m_windowArg) || !r.U8(m_bFloating) || !r.AtEnd())
    return false;
  m_target = m_targetId;
  // The packet carries no caller, so both caller fields are set to none.
  m_caller = m_callerId = -1;
  // The marker travels as unsigned bits and regains its sign here: -1 is sent as 0xFFFFFFFF and
  // comes back as -1.
  m_marker = int32_t(marker);
  return true;
}

void CNetMessageDisplayStringSound::Run() {
  using namespace vortan::text_messages;
  const CString name = SpeakerName(m_name);
  const vortan::TalkEntry entry = LookUpText(m_text);
  CAreaObject* target = vortan::ResolveObject(m_targetId);
  // No flag switches the sound off: it plays whenever the entry has one and the target resolves,
  // even if the window line is held back.
  if (target != nullptr && entry.sound.resRef.IsValid()) {
    CSound sound;
    sound.SetResRef(entry.sound.resRef, 1, 1);
    sound.SetChannel(kStringSoundChannel, target->m_pArea != nullptr ? target->m_pArea->m_nSlot : CSound::kNoArea);
    if (!sound.GetLooping()) sound.SetReleaseWhenDone(true);
    sound.PlayAt(target->m_pos.x, target->m_pos.y, 0, 0);
  }
  // This message has no dialog flag, so an ongoing dialog always keeps its line out of the window.
  if (!InOwnDialog() && (m_bFloating == 0 || DuplicateFloating()))
    WindowLine(name, entry.text, m_nameColour, m_textColour, m_marker, m_windowArg);
  if (m_bFloating == 0 || target == nullptr) return;
  // The text keeps the standard 20 frames per line here, even when a sound was started above.
  UpdateFloatingText(*target, target->m_pos, entry.text, TextHeight(*target), kFramesPerLine, false);
}
