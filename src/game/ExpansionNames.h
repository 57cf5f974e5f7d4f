// The earlier campaign's names that the transition to the expansion reads: four companions and five dream markers.
#pragma once

#include <string>

#include "framework/core/CString.h"

namespace vortan {

// The 2DA table "EXPNAMES": one row per campaign name (the row "DEFAULT"
// serves a game without a campaign, and a campaign without a row of its
// own), the columns below; the table's default value is "no name".
inline constexpr const char* kExpansionNamesTable = "EXPNAMES";

struct ExpansionCampaignNames {
  // Script names: LEAVES and LEAVES_UNEQUIP leave the party (the second
  // after its belt slot is unequipped), CASTS_661 casts "SPIN661" on itself,
  // CASTS_678 casts "SPIN678" when its alignment is 0x12.
  CString companions[4];
  // Global variables set at the transition, in the table's column order
  // DREAM_A1, DREAM_B, DREAM_C1, DREAM_C2, DREAM_A2.
  CString dreamMarkers[5];
};

// The campaign's row of the table (empty names where a cell holds the
// default value or the table is missing).
ExpansionCampaignNames ReadExpansionCampaignNames(const std::string& campaign);

}  // namespace vortan
