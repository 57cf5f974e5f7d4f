// The DLG "V1.0" image: its header, state, transition and text-entry records and the checked reader of all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vortan {

// The eleven header words that follow the signature and version. The
// states and transitions give count then offset, the three text tables
// offset then count. The flags word is missing from the older 48-byte form.
struct DlgHeader {
  uint32_t stateCount = 0;
  uint32_t stateOffset = 0;
  uint32_t transitionCount = 0;
  uint32_t transitionOffset = 0;
  uint32_t stateConditionOffset = 0;
  uint32_t stateConditionCount = 0;
  uint32_t transitionConditionOffset = 0;
  uint32_t transitionConditionCount = 0;
  uint32_t actionOffset = 0;
  uint32_t actionCount = 0;
  uint32_t flags = 0;
};

struct DlgStateRecord {
  uint32_t strref = 0;
  uint32_t firstTransition = 0;
  uint32_t transitionCount = 0;
  int32_t conditionIndex = -1;
};

struct DlgTransitionRecord {
  uint32_t flags = 0;
  uint32_t strref = 0;
  uint32_t journalStrref = 0;
  int32_t conditionIndex = -1;
  int32_t actionIndex = -1;
  uint8_t nextDialog[8] = {};
  uint32_t nextState = 0;
};

struct DlgTextEntry {
  uint32_t offset = 0;
  uint32_t length = 0;
};

inline constexpr size_t kDlgSignatureSize = 8;
inline constexpr size_t kDlgHeaderSize = 52;
inline constexpr size_t kDlgOldHeaderSize = 48;
inline constexpr size_t kDlgStateSize = 16;
inline constexpr size_t kDlgTransitionSize = 32;
inline constexpr size_t kDlgTextEntrySize = 8;
static_assert(kDlgSignatureSize + sizeof(DlgHeader) == kDlgHeaderSize);
static_assert(sizeof(DlgStateRecord) == kDlgStateSize);
static_assert(sizeof(DlgTransitionRecord) == kDlgTransitionSize);
static_assert(sizeof(DlgTextEntry) == kDlgTextEntrySize);

// Every record of one image, each text entry already known to lie inside it.
struct DlgImage {
  DlgHeader header;
  std::vector<DlgStateRecord> states;
  std::vector<DlgTransitionRecord> transitions;
  std::vector<DlgTextEntry> stateConditions;
  std::vector<DlgTextEntry> transitionConditions;
  std::vector<DlgTextEntry> actions;
};

// Reads the header words from offset 8; false when the image is shorter than
// the 48-byte form. The flags word reads 0 when the image ends before it.
bool ReadDlgHeader(std::span<const uint8_t> image, DlgHeader& out);

// Reads the whole image. Every table and every text must lie inside the
// image, every state's transitions inside the transition table, and every
// text index other than -1 inside its table; otherwise the image is refused
// whole and `badField` names the first field found wrong.
bool ReadDlgImage(std::span<const uint8_t> image, DlgImage& out, std::string& badField);

// The text of an entry (checked by ReadDlgImage) as a string.
std::string DlgText(std::span<const uint8_t> image, const DlgTextEntry& entry);

}  // namespace vortan
