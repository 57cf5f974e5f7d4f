// Sequence sound lists: picking, playing at a creature, loading from the [sounds] section or a 2DA table, and the walking-sound rule.
#include <cstring>

#include "animation/AnimationIni.h"
#include "animation/AnimationShared.h"
#include "animation/CreatureAnimation.h"
#include "animation/RandomSoundList.h"
#include "audio/Sound.h"
#include "framework/core/C2DATable.h"
#include "framework/core/CIniFile.h"
#include "framework/core/Random.h"
#include "framework/resources/KeyFile.h"
#include "framework/resources/TableResources.h"

namespace vortan {
namespace {

// The player that makes a real sound: released when done, so the sound
// plays on after the object made for it is gone.
class CSoundPlayer : public IAnimationSoundPlayer {
 public:
  void Play(const CResRef& name, int32_t channel, int32_t area, const CPoint& position) override {
    CSound sound;
    sound.SetResRef(name);
    sound.SetPitchVariance(5);
    sound.SetVolumeVariance(20);
    sound.SetChannel(channel, area);
    if (!sound.GetLooping()) sound.SetReleaseWhenDone(true);
    sound.PlayAt(position.x, position.y, 0, 0);
  }
};

// Null selects the real player. The pointer is not owned here, so a replacement must stay alive
// until another one, or null, is set.
IAnimationSoundPlayer* g_player = nullptr;

}  // namespace

IAnimationSoundPlayer& AnimationSoundPlayer() {
  static CSoundPlayer real;
  return g_player ? *g_player : real;
}
void SetAnimationSoundPlayer(IAnimationSoundPlayer* player) { g_player = player; }

// The terrain choice of footsteps (4 variants each); null: no sound.
const char* TerrainWalkSound(int32_t terrain) {
  // Each name is six characters and a blank. The blank sits at index 6, the place where
  // WalkingSoundByRule writes the variant letter or ends the string.
  switch (terrain) {
    case 1:
    case 15:
      return "WAL_04 ";
    case 2:
      return "WAL_MT ";
    case 3:
    case 9:
      return "WAL_02 ";
    case 4:
      return "WAL_05 ";
    case 5:
      return "WAL_06 ";
    case 6:
    case 11:
      return "WAL_01 ";
    case 7:
      return "WAL_03 ";
    default:
      return nullptr;
  }
}

}  // namespace vortan

// Grows the list on demand, so name and frame lines may arrive in either order and fill the same
// entry. The reference holds only until the list next grows.
vortan::AnimationSoundEntry& CRandomSoundList::EntryAt(size_t i) {
  if (m_entries.size() <= i) m_entries.resize(i + 1);
  return m_entries[i];
}

// Besides choosing an entry, this clears m_played, which lets PlayAtSprite sound again. An empty
// list leaves m_current at -1.
void CRandomSoundList::PickRandom() {
  m_current = -1;
  m_played = 0;
  if (m_entries.empty()) return;
  int32_t k = vortan::RandomPick(int32_t(m_entries.size()));
  m_current = k < int32_t(m_entries.size()) ? k : int32_t(m_entries.size()) - 1;
}

// Can be asked on every frame: it plays once per pick, when the entry's frame comes up, and after
// that answers true without playing. A frame of -1 matches any entry. An invalid name or another
// frame answers false and leaves the pick waiting.
bool CRandomSoundList::PlayAtSprite(int32_t frame, const vortan::SoundSpot& creature) {
  if (m_played) return true;
  m_channel = uint8_t(creature.channel);
  const vortan::AnimationSoundEntry* e = Current();
  if (!e || !e->name.IsValid()) return false;
  if (frame != -1 && frame != e->frame) return false;
  vortan::AnimationSoundPlayer().Play(e->name, m_channel, creature.area, creature.position);
  m_played = 1;
  return true;
}

void CCreatureAnimation::PickSequenceSound(int16_t sequence) {
  if (sequence >= 0 && sequence < vortan::kSequenceSoundCount) m_sequenceSounds[sequence].PickRandom();
}

void CCreatureAnimation::PlaySequenceSound(int16_t sequence, vortan::SoundSpot& creature) {
  uint16_t seq = 0, frame = 0;
  // An animation that cannot tell its frame counts as being on frame 0, so entries set for frame 0
  // still play.
  if (!GetCurrentSequenceFrame(seq, frame)) frame = 0;
  if (sequence >= 0 && sequence < vortan::kSequenceSoundCount)
    m_sequenceSounds[sequence].PlayAtSprite(int16_t(frame), creature);
  // List 18 serves the selection request and ignores the frame. The request stays set until
  // PlayAtSprite answers true, so it is tried again on later calls.
  if (creature.selectionRequest && m_sequenceSounds[18].PlayAtSprite(-1, creature)) creature.selectionRequest = false;
}

namespace {

// Names and frames come from separate keys and are paired by position: names "x, y" with frames
// "3, 7" give x frame 3 and y frame 7. Keys that map to no list are passed over.
void LoadFromSection(CCreatureAnimation& a, const CIniSection& section) {
  for (const auto& entry : section.m_entries) {
    CString key = vortan::LowerKey(entry->m_key);
    int32_t list = vortan::SoundListOfKey(key);
    if (list < 0) continue;
    bool frameKey = key.Find("_frame") >= 0;
    const CString& value = entry->m_value;
    size_t piece = 0;
    int start = 0;
    int length = value.GetLength();
    // The bound includes length so that a trailing comma yields one last empty piece, which is
    // skipped; the loop then leaves through the comma test.
    while (start <= length) {
      int comma = value.Find(',', start);
      int end = comma < 0 ? length : comma;
      CString text = value.Mid(start, end - start);
      text.TrimLeft();
      text.TrimRight();
      // Empty pieces do not advance the index, so "x,,y" fills entries 0 and 1.
      if (!text.IsEmpty()) {
        vortan::AnimationSoundEntry& e = a.m_sequenceSounds[list].EntryAt(piece++);
        if (frameKey)
          e.frame = vortan::AnimationInt(text);
        else
          e.name = CResRef(text);
      }
      if (comma < 0) break;
      start = comma + 1;
    }
  }
}

// Splits off the text before the first blank; `rest` keeps what follows, trimmed.
CString TakeToken(CString& rest) {
  int blank = rest.Find(' ');
  CString token = blank < 0 ? rest : rest.Left(blank);
  rest = blank < 0 ? CString() : rest.Mid(blank + 1);
  // Trimming makes a run of blanks count as one separator and empties a remainder of blanks, which
  // the caller's loop needs in order to end.
  rest.TrimLeft();
  rest.TrimRight();
  return token;
}

// Rows go in pairs, names and then their frames, and the pair at r fills list r / 2, so at most 20
// lists are read. Entries are appended, so loading into lists that are already filled adds to
// them.
void LoadFromTable(CCreatureAnimation& a, const C2DATable& table) {
  for (int32_t r = 0; r < table.m_nSizeY && r < 40; r += 2) {
    CString names = table.GetAt(CPoint(0, r));
    CString frames = table.GetAt(CPoint(0, r + 1));
    names.TrimLeft();
    names.TrimRight();
    frames.TrimLeft();
    frames.TrimRight();
    int32_t first = -1;
    while (!names.IsEmpty()) {
      CString token = TakeToken(names);
      // A default token is dropped before a frame is taken, so it uses up none of the frames.
      if (token.Compare(table.m_default) == 0) continue;
      vortan::AnimationSoundEntry e;
      e.name = CResRef(token);
      if (frames.IsEmpty()) {
        // Names left over once the frames run out reuse the first frame: three names with "3 8"
        // get 3, 8 and 3. With no frames at all they get 0.
        e.frame = first > 0 ? first : 0;
      } else {
        e.frame = vortan::AnimationInt(TakeToken(frames));
        if (first == -1) first = e.frame;
      }
      a.m_sequenceSounds[r / 2].m_entries.push_back(e);
    }
  }
}

}  // namespace

// The section wins over the table even when it holds no usable keys. With neither given, the lists
// stay as they are.
void CCreatureAnimation::LoadSoundsFrom(const CIniSection* sounds, const char* tableText) {
  if (sounds) {
    LoadFromSection(*this, *sounds);
    return;
  }
  if (tableText) {
    C2DATable table;
    table.LoadLinesText(tableText);
    LoadFromTable(*this, table);
  }
}

void CCreatureAnimation::LoadSoundsIni() {
  CIniFile file;
  vortan::LoadIni(file, CResRef(vortan::DescriptionName(m_animationID)));
  if (const CIniSection* sounds = file.FindSection(CString("sounds"))) {
    LoadFromSection(*this, *sounds);
    return;
  }
  // The table is a fallback, read only when the description has no sounds section and the named
  // resource exists.
  if (m_soundRef.IsValid() && dimmHasResource(m_soundRef.ToString(), 0x3F4)) {
    C2DATable table;
    vortan::Load2DALines(table, m_soundRef);
    LoadFromTable(*this, table);
  }
}

// A set m_walkSound decides first: "-" is silence, while an empty text or "*" falls through to the
// built-in choice. A built-in choice by terrain answers null for a terrain in 0..15 that has no
// sound, but an empty string outside that range, so callers must handle both. A composed name
// lives in the caller's buffer.
const char* CCreatureAnimation::WalkingSoundByRule(char (&buffer)[9], int32_t terrain, const char* builtinName,
                                                   uint8_t builtinCount, bool builtinByTerrain) {
  const char* name = nullptr;
  uint8_t count = 0;
  bool builtin = m_walkSound.IsEmpty() || m_walkSound.Compare("*") == 0;
  if (m_walkSound.Compare("-") == 0) return "";
  if (!builtin) {
    name = m_walkSound;
    count = m_walkSoundCount;
  } else if (builtinByTerrain) {
    if (terrain < 0 || terrain > 15) return "";
    name = vortan::TerrainWalkSound(terrain);
    count = 4;
    if (!name) return nullptr;
  } else {
    name = builtinName;
    count = builtinCount;
    if (!name || !*name) return "";
  }
  // Copied with zero padding: a shorter name is never read for 8 bytes, and
  // the variant letter stays inside the buffer.
  std::memset(buffer, 0, sizeof(buffer));
  // At most 8 characters are copied, so the ninth byte keeps its zero and ends the string.
  std::strncpy(buffer, name, 8);
  char c = char('a' + vortan::RandomPick(count));
  // The last variant is the bare name: with a count of 4, "WAL_04 " becomes "WAL_04a", "WAL_04b",
  // "WAL_04c" or "WAL_04". Index 6 is overwritten whatever the name holds, so a name needs its six
  // leading characters for the letter to join on.
  buffer[6] = (c == char('a' + count - 1)) ? '\0' : c;
  return buffer;
}
