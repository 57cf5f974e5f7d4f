// A creature's scripts by level, its identities, its sight and hearing ranges and its resource names.
#include <cstring>

#include "ai/CScript.h"
#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "framework/core/Options.h"
#include "game/MerGame.h"

using F = CCreatureFileHeader;

size_t CGameSprite::ScriptField(int16_t level) {
  switch (level) {
    case 0: return F::kScripts;           // override
    case 4: return F::kScripts + 8;       // class
    case 5: return F::kScripts + 16;      // race
    case 6: return F::kScripts + 24;      // general
    case 7: return F::kScripts + 32;      // default
    default: return 0;
  }
}

namespace {

void StoreName(CCreatureFileHeader& h, size_t field, const CResRef* name) {
  for (size_t i = 0; i < 8; ++i) h.SetU8(field + i, 0);
  if (!name) return;
  CString s = name->ToString();
  for (int i = 0; i < s.GetLength() && i < 8; ++i) h.SetU8(field + size_t(i), uint8_t(s.GetString()[i]));
}

// A header script name: at most 8 characters, trailing blanks removed.
CString HeaderName(const CCreatureFileHeader& h, size_t field) {
  CString s = h.ResRef(field);
  s.TrimRight();
  return s;
}

}  // namespace

void CGameSprite::SetScript(int16_t level, CScript* script) {
  const int slot = ScriptSlotOfLevel(level);
  if (slot < 0) {
    // The script is handed over either way: one for a level without a
    // slot goes at once rather than being lost.
    if (script != nullptr)
      vortan::LogError("Creature %d: no script slot for level %d; script %s dropped", int(m_id), int(level),
                       script->m_cResRef.ToString().GetString());
    delete script;
    return;
  }
  delete m_scripts[slot];
  m_scripts[slot] = script;
  if (size_t field = ScriptField(level)) StoreName(m_baseStats, field, script ? &script->m_cResRef : nullptr);
  else if (level == 2) m_specificScript = script ? script->m_cResRef : CResRef();
}

void CGameSprite::LoadScripts() {
  const CMerGame* game = vortan::GetGame();
  LoadScripts(game && game->m_bPreferAlternateScripts);
}

void CGameSprite::LoadScripts(bool preferAlternate) {
  auto put = [&](int16_t level, CScript* s) {
    const int slot = ScriptSlotOfLevel(level);
    delete m_scripts[slot];
    m_scripts[slot] = s;
  };
  put(1, nullptr);
  put(2, nullptr);
  for (int16_t level : {0, 5, 6, 7}) {
    CString name = HeaderName(m_baseStats, ScriptField(level));
    CScript* s = nullptr;
    if (!name.IsEmpty()) {
      s = new CScript(CResRef(name), false);
      if (s->m_caConditionResponses.empty()) {
        delete s;
        s = nullptr;
      }
    }
    put(level, s);
  }
  // The class script is read past the cache, the alternate type first when
  // the game prefers it; only then does an empty one go.
  CString name = HeaderName(m_baseStats, ScriptField(4));
  CScript* cls = nullptr;
  if (!name.IsEmpty()) {
    cls = new CScript(CResRef(name));
    cls->Read(CResRef(name), preferAlternate);
    if (preferAlternate && cls->m_caConditionResponses.empty()) {
      cls->Read(CResRef(name), false);
      if (cls->m_caConditionResponses.empty() && name.CompareNoCase("none") != 0) {
        delete cls;
        cls = nullptr;
      }
    }
  }
  put(4, cls);
}

bool CGameSprite::CanSeeInvisible() const {
  if (m_derivedStats.GetStat(81) != 0) return true;
  const CMerGame* game = vortan::GetGame();
  return game && game->m_nInteractionMode == CMerGame::kModeCutscene;
}

void CGameSprite::SetObjectSpecs(const CScriptObjectSpec& spec, bool alsoLive, bool alsoFile) {
  m_liveTypeAI = spec;
  if (alsoLive) m_liveSpec = spec;
  if (alsoFile) m_fileSpec = spec;
}

void CGameSprite::CopyLiveGeneral() {
  m_liveTypeAI.m_General = m_liveSpec.m_General;
  m_fileSpec.m_General = m_liveSpec.m_General;
}

void CGameSprite::RestoreObjectSpec() {
  m_liveTypeAI = m_fileSpec;
  uint8_t general = m_liveSpec.m_General;
  m_liveSpec = m_fileSpec;
  m_liveSpec.m_General = general;
}

void CGameSprite::SetResRef(const CResRef& name) {
  m_resRef = name;
  CString s = name.ToString();
  if (!s.IsEmpty() && s.GetString()[0] != '*') m_cResRefFirstLetter = uint8_t(s.GetString()[0]);
}
