// Fuzz target: the multiplayer lobby's methods in random order over random player slots, session settings and roles, and the game file's header read.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../FuzzReader.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/MultiplayerSession.h"
#include "screens/ScreenMultiPlayer.h"

// Runs one lobby over a fake session whose role, slots and settings come from the input. The
// services hold plain pointers to the local session and game, so they are installed before the
// lobby is built and withdrawn after its block ends. Each step then takes two arguments and a
// method number from the input, so calls arrive in orders the screen itself might not produce.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vortan::fuzz::Reader in{data, size};
  // The game file's header: the input's first bytes, cut anywhere.
  const size_t headerSize = in.U8() * 2u;
  (void)CScreenMultiPlayer::ReadGameFileChapterHeader(data, headerSize < size ? headerSize : size);

  auto game = std::make_unique<CMerGame>();
  CMultiplayerSession session;
  // 0 is no session, 1 a host, 2 a client in an active session.
  const uint8_t role = in.U8() % 3;
  session.m_bSessionActive = role != 0;
  session.m_bHosting = role == 1;
  for (int32_t s = 0; s < CMultiplayerSession::kSlots; ++s) {
    const uint8_t kind = in.U8();
    if (kind % 3 == 0) continue;
    // IDs run from 0 to 6 and may repeat: kinds 1 and 8 both give ID 1, and kind 7 gives an in-use
    // slot with ID 0.
    session.m_slots[s].id = int32_t(kind % 7);
    session.m_slots[s].name = std::string(1, char('A' + s)) + std::string(kind % 5, char(kind));
    session.m_slots[s].inUse = 1;
  }
  session.m_nLocalPlayerId = int32_t(in.U8() % 7);
  std::vector<uint8_t> record(3 + CSessionSettings::kRecordSize);
  for (uint8_t& b : record) b = in.U8();
  game->m_sessionSettings.Unmarshal(record.data(), record.size());
  game->m_sessionSettings.m_bAwaitingSettings = in.U8() & 1;

  vortan::GameServices services;
  services.session = &session;
  services.game = game.get();
  vortan::SetGameServicesForTest(&services);
  {
    CScreenMultiPlayer lobby;
    lobby.m_nMode = in.U8() % 3;
    for (int step = 0; step < 64 && in.at < size; ++step) {
      // The sign is kept, so byte 0xFF becomes -1 and slot arguments range from -128 to 127.
      const int32_t a = int32_t(int8_t(in.U8()));
      const int32_t b = int32_t(int8_t(in.U8()));
      switch (in.U8() % 16) {
        case 0: lobby.UpdateLobby(); break;
        case 1: lobby.UpdateLuaSlots(); break;
        case 2: lobby.OnPermissionButtonClick(a, b); break;
        case 3: lobby.SetImportSetting(a); break;
        case 4: lobby.ToggleListenToJoin(); break;
        case 5: lobby.ToggleAllowReformParty(); break;
        case 6: lobby.m_nKickPlayer = a; lobby.KickPlayer(); break;
        case 7: lobby.OnReadyButtonClick(a); break;
        case 8: lobby.m_nModifiedCharacterSlot = a; lobby.OnPlayerSelection(b); break;
        case 9:
          // A client would wait for a host that is not there.
          if (session.m_bHosting) {
            lobby.m_nModifiedCharacterSlot = a;
            lobby.OnModifyCharacterDelete();
          }
          break;
        case 10: lobby.OnPortraitButtonClick(a); break;
        case 11: lobby.UpdateSlotTexts(a); break;
        case 12: lobby.PostSessionNotices(a); break;
        case 13: (void)lobby.ControlledClickable(a); (void)lobby.NameClickable(b); break;
        case 14: (void)lobby.DoneButtonClickable(); (void)lobby.ModifyButtonClickable(); break;
        default: lobby.ImportParty(); break;
      }
    }
  }
  vortan::SetGameServicesForTest(nullptr);
  return 0;
}
