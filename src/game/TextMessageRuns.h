// The game's runs of the text messages: the message-box line rules, the speakers' names and the floating texts over objects.
#pragma once

#include <cstdint>

#include "framework/core/CString.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Geometry.h"

class CAreaObject;
class CNetMessageDisplayText;
class CNetMessageDisplayTextRef;
class CNetMessageFloatingTextRef;

namespace vortan::text_messages {

// A name strref of -7..-2 names the party member at portrait position
// -2 - strref (its display name, empty when nobody is there); any other is
// the talk table's text.
CString SpeakerName(uint32_t strref);
TalkEntry LookUpText(uint32_t strref);

// Replace: the object's current floating text in its area goes and a new
// one is made at the object. Update: the current one in the object's area
// takes the new text in place, else a new one is made at the point. Both
// leave the object holding the text's ID; an object in no area gets none.
void ReplaceFloatingText(CAreaObject& object, const CString& text, int32_t z, int32_t frames, bool fixed);
void UpdateFloatingText(CAreaObject& object, const CPoint& at, const CString& text, int32_t z, int32_t frames,
                        bool fixed);

void RunDisplayText(const CNetMessageDisplayText& m);
void RunDisplayTextRef(const CNetMessageDisplayTextRef& m);
void RunFloatingTextRef(const CNetMessageFloatingTextRef& m);

// The game object installs the three runs of the net classes when it is
// made and takes them back when it goes.
void Install();
void Remove();

}  // namespace vortan::text_messages
