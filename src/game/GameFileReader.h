// Reading a game file into the game: the whole-file check the reader runs first and the journal's hook.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "game/GameFile.h"

class CMerGame;
struct CGameVariable;

namespace vortan {

class ByteReader;

// One 84-byte variable record of a game file (name, type, reference, the
// two values, the 64-bit float, the second name); false when it runs out.
bool ReadGameVariable(ByteReader& r, CGameVariable& v);

// Checks a game file before anything of the game changes: the header, its
// signature and version ("V1.1", "V2.0", "V2.1"), then every section the
// header names (the creature records and each record's image, the
// variables, the journal, the familiar block and its names, both location
// lists) against the file's size, at most six party records, and each
// party record bringing its member (an image or a named creature). `why`
// says what failed.
bool CheckGameFile(std::span<const uint8_t> file, std::string* why = nullptr);

// A record that names a creature resource instead of carrying its image
// (a name that is empty or starts with '*' means the image).
bool NamesCreatureResource(const CSavedCharacterRecord& r);

// The game's journal is emptied and filled from the game file's entries;
// a reader installed here (tests) takes the entries instead (an empty span
// for none). Null restores the journal's own.
using GameJournalReader = void (*)(CMerGame& game, std::span<const CGameJournalRecord> entries);
void SetGameJournalReader(GameJournalReader reader);
GameJournalReader GetGameJournalReader();

}  // namespace vortan
