// The framework object: construction, the main loop, the tick, screen switching and shut-down.
#include "framework/app/Kestra.h"

#include <algorithm>

#include <SDL.h>

#include <cstring>
#include <ctime>
#include <lua.hpp>

#include "area/PathSearch.h"
#include "audio/SoundMixer.h"
#include "framework/app/AppHostImpl.h"
#include "framework/app/CrashHandler.h"
#include "framework/app/DropImport.h"
#include "screens/Engine.h"
#include "framework/screen/KeyBindings.h"
#include "framework/app/MenuScreenHost.h"
#include "framework/core/MessageBox.h"
#include "framework/app/Options.h"
#include "framework/app/Startup.h"
#include "framework/app/StorePlatform.h"
#include "framework/app/detail/KestraVideo.h"
#include "framework/core/Clock.h"
#include "framework/core/Exit.h"
#include "framework/core/Log.h"
#include "framework/core/Random.h"
#include "framework/core/Version.h"
#include "framework/resources/ResourceTypes.h"
#include "framework/screen/ScreenHost.h"
#include "net/MultiplayerSession.h"
#include "render/draw/ProcessVideo.h"
#include "audio/ProcessSoundMixer.h"

CKestra* g_pKestra = nullptr;

namespace vortan {

namespace {

CVideo* CurrentVideo() { return g_pKestra != nullptr ? g_pKestra->m_pVideo : nullptr; }
CSoundMixer* CurrentSoundMixer() { return g_pKestra != nullptr ? g_pKestra->m_pSoundMixer : nullptr; }
// The video object the drawing code makes becomes this framework object's.
void KeepVideo(CVideo* video) {
  if (g_pKestra != nullptr) g_pKestra->m_pVideo = video;
}

// The screens reach the running framework object through this host; it is
// installed only while a framework object exists, so it always has one.
class FrameworkScreenHost : public ScreenHost {
 public:
  CVortanEngine* ActiveEngine() override { return g_pKestra != nullptr ? g_pKestra->m_pActiveEngine : nullptr; }
  void SelectEngine(CVortanEngine* engine) override {
    if (g_pKestra != nullptr) g_pKestra->SelectEngine(engine);
  }
  uint32_t LogicTicks() override { return g_pKestra != nullptr ? g_pKestra->m_nLogicTicks : 0; }
  int32_t KeyRepeatDelay() override { return g_pKestra != nullptr ? g_pKestra->m_nKeyRepeatDelay : 4; }
  int32_t KeyRepeatInterval() override { return g_pKestra != nullptr ? g_pKestra->m_nKeyRepeatInterval : 1; }
  uint32_t FramesLastSecond() override { return g_pKestra != nullptr ? g_pKestra->m_nFramesPerSecond : 0; }
  void TickFrame() override {
    if (g_pKestra != nullptr) g_pKestra->TickFrame();
  }
};
FrameworkScreenHost g_screenHost;

bool IsSetOption(const char* arg) { return strcasecmp(arg, "--set") == 0; }
bool IsExitOnErrorOption(const char* arg) { return strcmp(arg, "--exitonerror") == 0; }

}  // namespace

ProcessArguments ParseProcessArguments(int argc, const char* const* argv) {
  ProcessArguments out;
  if (argv == nullptr) return out;
  int count = 1;
  while (count < argc && argv[count] != nullptr) ++count;
  for (int i = 1; i < count; ++i) {
    const char* arg = argv[i];
    if (IsSetOption(arg)) {
      // Only a complete triple is stored. A "--set" cut short by the end of
      // the arguments or by another option is dropped, and that option is
      // still read: a forgotten value must not eat "--exitonerror".
      int values = 0;
      while (values < 3 && i + 1 + values < count && !IsSetOption(argv[i + 1 + values]) &&
             !IsExitOnErrorOption(argv[i + 1 + values])) {
        ++values;
      }
      if (values < 3) {
        LogWarn("--set needs a section, a key and a value; ignored");
        i += values;
        continue;
      }
      out.sets.push_back({argv[i + 1], argv[i + 2], argv[i + 3]});
      i += 3;
    } else if (IsExitOnErrorOption(arg)) {
      out.exitOnError = true;
    } else {
      const std::string word = arg;
      const bool blank = word.empty() || word.find_first_of(" \t\r\n") != std::string::npos;
      if (!out.gameText.empty()) out.gameText += ' ';
      // A quote inside a value cannot be kept; it ends the value instead.
      out.gameText += blank && word.find('"') == std::string::npos ? '"' + word + '"' : word;
    }
  }
  return out;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The next word at `pos`: a quoted value runs to the closing quote; false
// when there is no word, or when the closing quote is missing.
bool NextWord(const std::string& text, size_t& pos, std::string& word, bool allowQuotes) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  if (pos >= text.size()) return false;
  if (allowQuotes && text[pos] == '"') {
    size_t close = text.find('"', pos + 1);
    if (close == std::string::npos) {
      pos = text.size();
      return false;
    }
    word = text.substr(pos + 1, close - pos - 1);
    pos = close + 1;
    return true;
  }
  size_t start = pos;
  while (pos < text.size() && !IsBlank(text[pos])) ++pos;
  word = text.substr(start, pos - start);
  return true;
}

}  // namespace

void ParseGameCommandLine(const std::string& text, GameCommandLine& out) {
  std::string remainder;
  size_t pos = 0;
  std::string word;
  while (NextWord(text, pos, word, false)) {
    std::string value;
    auto takeValue = [&]() { return NextWord(text, pos, value, true); };
    if (word == "+host") {
      if (takeValue() && !out.connectRequested) {
        out.hostRequested = true;
        out.hostOrPort = value;
      }
    } else if (word == "+connect") {
      if (takeValue() && !out.hostRequested) {
        out.connectRequested = true;
        size_t colon = value.find(':');
        out.connectAddress = value.substr(0, colon);
        out.hostOrPort = colon == std::string::npos ? std::string() : value.substr(colon + 1);
      }
    } else if (word == "+name") {
      if (takeValue()) out.playerName = value;
    } else if (word == "+password") {
      if (takeValue()) out.password = value;
    } else if (word == "+newgame") {
      if (!out.loadGame) out.newGame = true;
    } else if (word == "+loadgame") {
      if (!out.newGame) out.loadGame = true;
    } else if (word == "+hostname") {
      if (takeValue() && out.hostRequested) out.hostName = value;
    } else if (word == "+location") {
      if (takeValue()) {
        out.location = value;
        out.locationGiven = true;
      }
    } else if (word == "+maxplayers") {
      if (takeValue()) out.maxPlayers = static_cast<int32_t>(strtol(value.c_str(), nullptr, 10));
    } else if (word == "+crx") {
      out.expansion = true;
    } else {
      remainder += ' ';
      remainder += word;
    }
  }
  out.text = remainder;
}

}  // namespace vortan

CKestra::CKestra(int argc, const char* const* argv) {
  g_pKestra = this;
  // Drawing and sound code below the application finds the video object and
  // the mixer of this framework object, whichever it holds at the moment.
  vortan::SetProcessVideoSource(vortan::CurrentVideo);
  vortan::SetProcessVideoKeeper(vortan::KeepVideo);
  vortan::SetProcessSoundMixerSource(vortan::CurrentSoundMixer);
  // The screens switch and count their frames through this object...
  vortan::SetScreenHost(&vortan::g_screenHost);
  // ...and code below the application asks this framework object (and the application object built on
  // it) what it needs of the application.
  vortan::SetAppHost(&vortan::ApplicationHost());
  // The menus draw the action bar, the maps and the like through the screens.
  vortan::ui::SetMenuScreenHost(&vortan::ApplicationMenuScreenHost());
  m_pSession = new CMultiplayerSession();
  m_pStorePlatform = new CStorePlatform();
  SetCrashMiniDumpWriter(m_pStorePlatform->GetMiniDumpWriter());
  vortan::ProcessArguments args = vortan::ParseProcessArguments(argc, argv);
  for (const vortan::SetArgument& set : args.sets) {
    SetOptionString(set.section.c_str(), set.key.c_str(), set.value.c_str());
  }
  m_bExitOnError = args.exitOnError;
  InitInputState();
  m_pSoundMixer = new CSoundMixer();
  m_commandLine = vortan::GameCommandLine();
  // The game options ("+host", "+connect", "+name", ...) come from the
  // process arguments; ParseCommandLine reads them when the loop starts.
  m_commandLine.text = args.gameText;
  for (std::string& name : m_fontNames) name.clear();
}

CKestra::~CKestra() {
  // The sources, the hosts and the crash handler's writer lead to objects
  // about to go; a later framework object (tests build several in one
  // process) installs them again, and nothing may reach the dead ones
  // meanwhile.
  vortan::SetScreenHost(nullptr);
  vortan::SetProcessVideoSource(nullptr);
  vortan::SetProcessVideoKeeper(nullptr);
  vortan::SetProcessSoundMixerSource(nullptr);
  vortan::SetAppHost(nullptr);
  vortan::ui::SetMenuScreenHost(nullptr);
  vortan::DestroyVideoObject(*this);
  delete m_pSoundMixer;
  m_pSoundMixer = nullptr;
  delete m_pStorePlatform;
  m_pStorePlatform = nullptr;
  delete m_pSession;
  m_pSession = nullptr;
  if (g_pKestra == this) {
    g_pKestra = nullptr;
    SetCrashMiniDumpWriter(nullptr);
    // The loop's rate and the virtual screen's size are the running
    // object's; the next one starts from their initial values.
    g_nMaxFrameRate = 30;
    g_nVirtualWidth = 640;
    g_nVirtualHeight = 480;
  }
}

void CKestra::InitInputState() {
  m_leftPress = m_rightPress = m_middlePress = vortan::ButtonPress();
  m_bTouchUI = GetOptionInt("Program Options", "Fake Touch UI", 0) != 0;
  int32_t rate = g_nMaxFrameRate > 0 ? g_nMaxFrameRate : 30;
  m_nDoubleClickTicks = 5000 / (10000 / rate) + 1;
  int32_t defaultSize = m_bTouchUI ? 16 : 4;
  m_nDoubleClickWidth = GetOptionInt("Mouse", "Double Click Width", defaultSize);
  m_nDoubleClickHeight = GetOptionInt("Mouse", "Double Click Height", defaultSize);
  // Computed wide and held to 32 bits: a huge delay from the options file
  // must not overflow the doubling.
  const int64_t delay = 2 * int64_t(GetOptionInt("Keyboard", "Repeat Delay", 1)) + 2;
  m_nKeyRepeatDelay = int32_t(std::clamp<int64_t>(delay, INT32_MIN, INT32_MAX));
  // A rate of -1 would divide by zero; a negative rate means "as slow as
  // possible", so it is held at 0 (and the largest rate must not overflow
  // when one is added).
  const int64_t repeatRate = std::max<int64_t>(GetOptionInt("Keyboard", "Repeat Rate", 31), 0);
  m_nKeyRepeatInterval = int32_t(rate / (repeatRate + 1) + 1);
  m_nWheelStep = 3;
  m_bRunning = m_bStarted = false;
  m_bAutomation = m_bMoviePlaying = m_bDrawRequested = m_bDrawing = m_bFrameDrawn = false;
  m_pActiveEngine = nullptr;
  m_pFirstEngine = nullptr;
  vortan::SeedRand15(static_cast<uint32_t>(time(nullptr)));
}

void CKestra::MainLoop() {
  ParseCommandLine();
  if (Initialize() == 0) {
    vortan::ShowMessageBox("Fatal Error", "Unable to open the window or the renderer.");
    ShutDown(__LINE__, __FILE__, "Initialize failed: no window or renderer");
  }
  LoadOptions();
  StartRunning();
  for (;;) MainLoopIteration();
}

void CKestra::MainLoopIteration() {
  ProcessFrame();
  TickFrame();
}

void CKestra::ParseCommandLine() {
  vortan::GameCommandLine parsed;
  vortan::ParseGameCommandLine(m_commandLine.text, parsed);
  m_commandLine = parsed;
  // The session's player-count limit ("+maxplayers"; it keeps six players
  // at most).
  if (m_pSession != nullptr && parsed.maxPlayers >= 1 && parsed.maxPlayers <= 6)
    m_pSession->m_nMaxPlayerSetting = parsed.maxPlayers;
}

int32_t CKestra::Initialize() {
  if (!vortan::CreateVideoWindow(*this)) return 0;
  if (m_pSoundMixer != nullptr) m_pSoundMixer->Initialize(8, GetSoundChannelCount());
  m_bSoundActive = true;
  return 1;
}

void CKestra::StartRunning() {
  vortan::LogInfo("%s %s\n", vortan::ApplicationName(), GetVersionString().c_str());
  StartAllEngines();
  if (m_pFirstEngine != nullptr) {
    SelectEngine(m_pFirstEngine);
  } else {
    ShutDown(__LINE__, __FILE__, "no first screen to start with");
  }
  vortan::ApplyStartWindowSize(*this);
  m_bStarted = true;
  int32_t rate = GetOptionInt("Program Options", "Maximum Frame Rate", 30);
  g_nMaxFrameRate = (rate < 10 || rate > 90) ? 30 : rate;
}

namespace {

// Reports what earlier code left on the Lua stack; nothing is popped, so the
// report repeats until the leak is fixed.
void ReportLuaStack(lua_State* L) {
  if (L == nullptr) return;
  int top = lua_gettop(L);
  if (top == 0) return;
  for (int i = top; i >= 1; --i) {
    switch (lua_type(L, i)) {
      case LUA_TBOOLEAN:
        vortan::LogWarn("%d: %s", i, lua_toboolean(L, i) ? "true" : "false");
        break;
      case LUA_TSTRING:
        vortan::LogWarn("%d: %s", i, lua_tostring(L, i));
        break;
      case LUA_TNUMBER:
        vortan::LogWarn("%d: %g", i, lua_tonumber(L, i));
        break;
      default:
        vortan::LogWarn("%d: %s", i, luaL_typename(L, i));
        break;
    }
  }
}

bool g_reportedMissingTick = false;

void RunAutomationTick(lua_State* L) {
  if (L == nullptr) return;
  int top = lua_gettop(L);
  lua_getglobal(L, "tick_cucumber");
  if (!lua_isfunction(L, -1)) {
    if (!g_reportedMissingTick) vortan::LogError("CUCUMBER: tick_cucumber is not a function");
    g_reportedMissingTick = true;
    lua_settop(L, top);
    return;
  }
  if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
    const char* message = lua_tostring(L, -1);
    vortan::LogError("CUCUMBER: %s", message != nullptr ? message : "(error)");
  }
  lua_settop(L, top);
}

}  // namespace

void CKestra::TickFrame() {
  ReportLuaStack(vortan::LuaState());
  uint64_t t0 = vortan::ClockMilliseconds();
  PathSearchPump();
  uint64_t t = vortan::ClockMilliseconds();
  m_stepTimes[3] = static_cast<uint32_t>(t - t0);

  MusicUpdate();

  uint64_t logicStart = vortan::ClockMilliseconds();
  StepLogic(0, 0, 0, 0, 0);
  uint64_t logicEnd = vortan::ClockMilliseconds();
  m_stepTimes[1] = static_cast<uint32_t>(logicEnd - logicStart);

  m_bDrawRequested = true;
  if (m_bDrawRequested) {
    m_bDrawRequested = false;
    m_bDrawing = true;
    DrawFrame();
    m_bDrawing = false;
    m_bFrameDrawn = true;
  }
  uint64_t drawEnd = vortan::ClockMilliseconds();
  m_stepTimes[2] = static_cast<uint32_t>(drawEnd - logicEnd);

  if (m_pSession != nullptr) m_pSession->Update();

  uint64_t total = vortan::ClockMilliseconds() - t0;
  m_stepTimes[0] = static_cast<uint32_t>(total);

  if (m_bAutomation) RunAutomationTick(vortan::LuaState());

  int32_t rate = g_nMaxFrameRate > 0 ? g_nMaxFrameRate : 30;
  uint64_t budget = static_cast<uint64_t>(1000 / rate);
  if (total < budget && !m_bMoviePlaying) vortan::ClockSleep(static_cast<uint32_t>(budget - total));
}

void CKestra::StepLogic(int32_t, int32_t, int32_t, int32_t, int32_t) {
  if (m_pSoundMixer != nullptr) m_pSoundMixer->UpdateMusic();
  ++m_nLogicTicks;
  ++m_nTicksThisSecond;
  ++m_leftPress.ticks;
  ++m_rightPress.ticks;
  ++m_middlePress.ticks;
  uint64_t now = vortan::ClockMilliseconds();
  if (now - m_nTicksSecondStart > 1000) {
    m_nTicksPerSecond = m_nTicksThisSecond;
    m_nTicksThisSecond = 0;
    m_nTicksSecondStart = now;
  }
  if (m_bRunning && m_pActiveEngine != nullptr) {
    m_pActiveEngine->PreUpdateLogic();
    m_pActiveEngine->UpdateLogic();
    if (m_pStorePlatform != nullptr) m_pStorePlatform->RunPlatformCallbacks();
  }
}

void CKestra::DrawFrame() {
  if (!m_bRunning || m_pActiveEngine == nullptr) return;
  if (m_bProgressShown != 0) {
    // This machine's values in the record's order: F first, then A to E.
    if (m_progress.m_f == 0 && m_progress.m_a == 0) return;
    DrawProgress(m_progress.m_f, m_progress.m_a, m_progress.m_b, m_progress.m_c, m_progress.m_d, m_progress.m_e, 0,
                 0, 0, 0, 0);
    return;
  }
  ++m_nFramesThisSecond;
  uint64_t now = vortan::ClockMilliseconds();
  if (now - m_nFramesSecondStart > 1000) {
    m_nFramesPerSecond = m_nFramesThisSecond;
    m_nFramesThisSecond = 0;
    m_nFramesSecondStart = now;
  }
  if (!m_bMoviePlaying) vortan::BeginVideoFrame(*this);
  m_pActiveEngine->OnWindowExposed();
  m_pActiveEngine->Draw();
  m_pActiveEngine->DrawMenus();
  if (!m_bMoviePlaying) vortan::FinishVideoFrame(*this);
}

void CKestra::SelectEngine(CVortanEngine* engine) {
  if (engine == nullptr) return;
  m_bRunning = false;
  CVortanEngine* previous = m_pActiveEngine;
  if (previous != nullptr) {
    previous->OnDeactivate();
    if (!m_bEmptyingSwitchList) {
      m_bEmptyingSwitchList = true;
      m_switchList.clear();
      m_bEmptyingSwitchList = false;
    }
    // No double click may span a switch.
    m_leftPress.ticks = m_rightPress.ticks = m_middlePress.ticks = m_nDoubleClickTicks;
    int16_t count = engine->GetKeyCount();
    CKeyBinding* table = engine->GetKeyTable();
    for (int16_t i = 0; table != nullptr && i < count; ++i) table[i].m_nRepeatCount = 0;
  }
  engine->m_pPreviousEngine = previous;
  m_pActiveEngine = engine;
  engine->OnActivate();
  m_bRunning = true;
}

namespace vortan {

const char* SourceTreeName(const char* file) {
  if (file == nullptr) return nullptr;
  // The build maps the tree's root out of source names; a compiler cache
  // may still hand the compiler an absolute or build-relative path, so an
  // absolute or "../" name is cut to its last "src/" folder as well.
  if (file[0] != '/' && std::strncmp(file, "../", 3) != 0) return file;
  const char* from = nullptr;
  for (const char* p = file; (p = std::strstr(p, "src/")) != nullptr; ++p) {
    if (p == file || p[-1] == '/') from = p;
  }
  return from != nullptr ? from : file;
}

}  // namespace vortan

void CKestra::ShutDown(int32_t line, const char* file, const char* text) {
  int code = 0;
  if (line != -1) {
    // A failed check: say where, and leave with a code a caller can see.
    file = vortan::SourceTreeName(file);
    vortan::LogError("An Assertion failed in %s at line number %d", file != nullptr ? file : "(unknown)", line);
    if (text != nullptr && text[0] != '\0') vortan::LogError("%s", text);
    code = 1;
  }
  if (m_nTimerId != 0) {
    SDL_RemoveTimer(m_nTimerId);
    m_nTimerId = 0;
  }
  for (CVortanEngine* engine : m_engines) engine->OnShutDown();
  m_engines.clear();
  m_bSoundActive = false;
  vortan::DestroyVideoObject(*this);
  vortan::ExitProgram(code);
}

void CKestra::StopInOrder() {
  ShutDown(-1, nullptr, nullptr);
  // An override of ShutDown that came back must still not return here.
  vortan::ExitProgram(0);
}

CResource* CKestra::CreateResObject(int32_t resourceType) { return dimmCreateBaseResObject(resourceType); }

CString CKestra::GetShortGameName() { return CString(); }

void CKestra::TextQuery42(CString& out) { out.Empty(); }
void CKestra::TextQuery43(CString& out) { out.Empty(); }
void CKestra::TextQuery44(CString& a, CString& b, CString& c) {
  a.Empty();
  b.Empty();
  c.Empty();
}

void CKestra::RegisterEngine(CVortanEngine* engine) {
  if (engine != nullptr) m_engines.push_back(engine);
}

void CKestra::StartAllEngines() {
  for (CVortanEngine* engine : m_engines) engine->OnStartup();
}

void CKestra::StartGameAllEngines() {
  for (size_t i = 0; i < m_engines.size(); ++i) {
    m_engines[i]->ResetGameState();
    // Resetting a screen can take a while; keep the music streams fed.
    if (m_pSoundMixer != nullptr) m_pSoundMixer->UpdateMusic();
  }
}

void CKestra::EndGameAllEngines() {
  for (CVortanEngine* engine : m_engines) engine->ReleaseGameState();
}

void CKestra::ReleaseAllEngines() {
  for (CVortanEngine* engine : m_engines) engine->ReleaseResources();
}

bool CKestra::SuspendSound() {
  if (!m_bSoundActive || m_pSoundMixer == nullptr) return false;
  m_bSoundActive = false;
  m_nSuspendedSong = m_pSoundMixer->GetCurrentSong();
  m_pSoundMixer->StopMusic(1);
  m_pSoundMixer->GetListenerVector(m_suspendedListener);
  m_pSoundMixer->Shutdown();
  return true;
}

bool CKestra::ResumeSound() {
  if (m_bSoundActive || m_pSoundMixer == nullptr) return false;
  m_bSoundActive = true;
  m_pSoundMixer->Initialize(8, GetSoundChannelCount());
  OnSoundResumed();
  m_pSoundMixer->SetListenerVector(m_suspendedListener);
  m_pSoundMixer->StartSong(m_nSuspendedSong, 1, 0);
  return true;
}

uint32_t CKestra::GetStepTime(int32_t index) const {
  return index >= 0 && index < 4 ? m_stepTimes[index] : 0;
}

std::string CKestra::GetVersionString() {
  char text[64];
  snprintf(text, sizeof text, "v%d.%d.%d.%d", vortan::kVersionMajor, vortan::kVersionMinor, vortan::kVersionPatch,
           vortan::kVersionBuild);
  return text;
}

std::string CKestra::GetShortVersionString() const {
  char text[64];
  snprintf(text, sizeof text, "v%d.%d.%d", vortan::kVersionMajor, vortan::kVersionMinor, vortan::kVersionPatch);
  return text;
}

bool CKestra::IsMultiplayer() const { return m_pSession != nullptr && m_pSession->m_bSessionActive == 1; }

bool CKestra::IsHosting() const { return m_pSession != nullptr && m_pSession->m_bHosting == 1; }

void CKestra::StartTextInputIfScreenKeyboard() {
  if (SDL_HasScreenKeyboardSupport()) SDL_StartTextInput();
}

void CKestra::StopTextInputIfScreenKeyboard() {
  if (SDL_HasScreenKeyboardSupport()) SDL_StopTextInput();
}

void CKestra::ImportDroppedFile(const char* path) {
  if (path == nullptr) return;
  vortan::LogInfo("Dropped file: %s", path);
  ::ImportDroppedFile(path);
}
