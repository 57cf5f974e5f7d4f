// Automation-only calls of the action bar: its buttons and the orders of the creature it shows, as one line.
#include "screens/ActionBarTestHooks.h"

#include <lua.hpp>

#include <string>

#include "ai/CScript.h"
#include "creature/GameSprite.h"
#include "game/ButtonArray.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

// Gives id(target instance,first string): id 3 on instance 42 with an empty string reads "3(42,)".
std::string ActionText(const CScriptAction& a) {
  std::string s = std::to_string(a.m_id);
  s.append("(").append(std::to_string(a.m_target.m_Instance)).append(",");
  s.append(static_cast<const char*>(a.m_string1)).append(")");
  return s;
}

// Each path pushes exactly one string and returns 1, the number of results Lua takes from the
// stack.
int ActionBarState(lua_State* L) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) {
    lua_pushstring(L, "no game");
    return 1;
  }
  const CMerButtonArray& bar = game->GetButtonArray();
  std::string types, icons, off, current, counts;
  for (int i = 0; i < CMerButtonArray::kButtons; ++i) {
    const CButtonRecord& b = bar.m_buttons[i];
    // Types and icons keep a place for each button, so a button without an icon leaves an empty
    // field between commas. The off, current and counts lists name only the buttons concerned, by
    // index.
    types.append(i ? "," : "").append(std::to_string(bar.GetButtonType(i)));
    icons.append(i ? "," : "").append(b.bEnabled && b.bHasIcon ? static_cast<const char*>(b.cIcon.ToString()) : "");
    if (b.bEnabled && b.bDisabled) off.append(off.empty() ? "" : ",").append(std::to_string(i));
    if (b.bEnabled && b.bCurrent) current.append(current.empty() ? "" : ",").append(std::to_string(i));
    // Either count being nonzero is enough for an entry: button 4 with counts 3 and 0 gives
    // "4:3/0".
    if (b.bEnabled && (b.nCount != 0 || b.nCount2 != 0))
      counts.append(counts.empty() ? "" : ",")
          .append(std::to_string(i))
          .append(":")
          .append(std::to_string(b.nCount))
          .append("/")
          .append(std::to_string(b.nCount2));
  }
  std::string s = "bar " + std::to_string(bar.m_nState) + " sel " + std::to_string(bar.m_nSelectedButtonType);
  s.append(" types ").append(types).append("; icons ").append(icons).append("; off ").append(off).append("; current ").append(current);
  s.append("; counts ").append(counts).append("; member ");
  // The selection is resolved afresh on each call. Without a creature the member reads "-" and the
  // doing, queue and chose parts are left out entirely, so a reader of the line must not expect
  // them.
  const CGameSprite* c = vortan::ResolveCreature(game->m_selectionGroup.GetFirstId());
  if (c == nullptr) {
    s.append("-");
  } else {
    s.append(std::to_string(c->m_id)).append(" class ").append(std::to_string(int(c->m_liveTypeAI.m_Class)));
    s.append(" modal ").append(std::to_string(int(c->m_nModalState)));
  }
  s.append("; targeting ").append(std::to_string(int(game->m_nTargetingCursor)));
  s.append(" override ").append(std::to_string(int(game->m_nCursorOverride)));
  if (c != nullptr) {
    // Action id 0 counts as no current action and prints "-"; queued actions are printed whatever
    // their id.
    s.append("; doing ").append(c->m_curAction.m_id != 0 ? ActionText(c->m_curAction) : std::string("-"));
    s.append(" queue");
    for (const CScriptAction* a : c->m_actionQueue) s.append(" ").append(ActionText(*a));
    s.append("; chose ").append(static_cast<const char*>(c->m_pendingButton.m_resource.ToString()));
  }
  lua_pushstring(L, s.c_str());
  return 1;
}

}  // namespace

namespace vortan {

void RegisterActionBarTestHooks(lua_State* L) {
  // A null state registers nothing; otherwise the function becomes a Lua global.
  if (L == nullptr) return;
  lua_register(L, "TestHook_ActionBarState", ActionBarState);
}

}  // namespace vortan
