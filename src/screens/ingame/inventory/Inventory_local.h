// The inventory screen's own helpers shared by its files.
#pragma once

#include <cstdint>

class CGameSprite;
class CItemInstance;
class CScreenInventory;

namespace vortan::inventory {

// The party member at a portrait position; null outside 0..5 or without one.
CGameSprite* MemberAt(int32_t portrait);
// Sets `TEXT_popup_info` to the strref and pushes "POPUP_INFO".
void ShowPopupInfo(uint32_t strref);
// A sound resource once on a channel, released when done.
void PlayOnce(const char* sound, int32_t channel);
// The item of a screen slot of the member (ground slots from the pile).
CItemInstance* SlotItem(CScreenInventory& screen, CGameSprite& member, int32_t slot);
// The popup that tells how the last scroll writing went.
void ShowLearnFeedback(CScreenInventory& screen, CGameSprite& member);

}  // namespace vortan::inventory
