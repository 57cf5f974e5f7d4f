// The world timer: ticks, advances, pause and resume, day phases, the session's clock and the date texts.
#include "game/TimerWorld.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "area/GameArea.h"
#include "framework/core/C2DATable.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/resources/TableResources.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "rules/tables/CGameRules.h"
#include "game/WorldScreenSeam.h"
#include "ui/WorldGuiSeam.h"

namespace {

// The area whose ambience the clock drives: the game's visible one, when it
// has been set up.
CGameArea* VisibleArea() {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return nullptr;
  const uint8_t index = game->m_nVisibleArea;
  // The index is checked against the table's size before it is used, and an area that is not
  // loaded counts as none, so callers need a single null test.
  if (index >= CMerGame::kLoadedAreas) return nullptr;
  CGameArea* area = game->m_gameAreas[index];
  return area != nullptr && area->m_bAreaLoaded ? area : nullptr;
}

bool InCutsceneMode() {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return false;
  const int32_t mode = game->m_nInteractionMode;
  return mode == 0x1016E || mode == 0x3016E;
}

// Overwrites the pending jump instead of adding to it: a second jump set before the first has been
// used replaces it.
void SetPendingJump(const vortan::GameServices& s, uint32_t ticks) {
  if (s.world != nullptr) s.world->m_nPendingTimeJump = ticks;
}

// Scales the 4500 ticks of dawn to 0..255 and holds only for t from kTimeDawn up to kTimeDay. At t
// = 29250 the result is 2250 * 256 / 4500 = 128; the last tick, 31499, gives 255.
uint8_t DawnLevel(uint32_t t) { return uint8_t((t - CTimerWorld::kTimeDawn) * 256 / 4500); }
// The same scale running down: 255 at 94500, 127 at 96750 and 0 at 98999. A t before dusk would
// wrap the unsigned subtraction.
uint8_t DuskLevel(uint32_t t) { return uint8_t(255 - (t - CTimerWorld::kTimeDusk) * 256 / 4500); }

}  // namespace

void CTimerWorld::UpdateTime(bool force) { UpdateTime(force, vortan::ApplicationFrameCounter()); }

// Forcing overrides a stopped clock but not the frame test, so an odd frame leaves the time alone
// either way. With 30 counted frames a second this yields the 15 ticks of kTicksPerSecond.
void CTimerWorld::UpdateTime(bool force, uint32_t frameCounter) {
  if (!m_active && !force) return;
  if (frameCounter % 2 != 0) return;
  ++m_gameTime;
  // Runs after the increment because StepDayPhase looks for the exact tick on which day or night
  // starts.
  StepDayPhase();
}

void CTimerWorld::ApplyAdvance(uint32_t ticks) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  m_gameTime += ticks;
  // The clients get the new total, not the added ticks, so the addition has to come first. The 1
  // marks a jump, which OnTimeBroadcast adopts without its tolerance test.
  if (vortan::SessionHost(s) && s.handler != nullptr) s.handler->SendGameTime(m_gameTime, 1);
  // A jump can pass over the exact tick that StepDayPhase waits for, so the phase is worked out
  // afresh from the time of day.
  UpdateDayPhase();
  SetPendingJump(s, ticks);
}

void CTimerWorld::AdvanceTime(uint32_t ticks) {
  if (ticks <= kMinimumAdvance) return;
  const vortan::GameServices s = vortan::CurrentGameServices();
  // A client leaves its own clock alone here; the time changes when the host's broadcast reaches
  // OnTimeBroadcast. Without a handler the request is dropped.
  if (vortan::SessionClient(s)) {
    if (s.handler != nullptr) s.handler->SendTimeAdvanceRequest(ticks);
    return;
  }
  ApplyAdvance(ticks);
}

void CTimerWorld::AdvanceCurrentTime(uint32_t timeOfDay) {
  const uint32_t t = m_gameTime % kTicksPerDay;
  // The subtraction may wrap, and adding a day brings it back into range: from 100000 to 27000
  // gives 35000 ticks. A time of day equal to the present one gives 0, which AdvanceTime drops, as
  // it does any target 900 ticks ahead or nearer.
  uint32_t n = timeOfDay - t;
  if (timeOfDay < t) n += kTicksPerDay;
  AdvanceTime(n);
}

bool CTimerWorld::OnAdvanceRequest(int32_t senderPlayerId, uint32_t ticks) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (!vortan::SessionHost(s)) return false;
  // Only a player of this session may move the shared clock.
  if (s.session->FindPlayerSlot(senderPlayerId, false) < 0) return false;
  // The limit of AdvanceTime is applied again, since the tick count comes from another machine's
  // message; 901 is the smallest advance that passes.
  if (ticks <= kMinimumAdvance) return false;
  ApplyAdvance(ticks);
  return true;
}

bool CTimerWorld::OnTimeBroadcast(int32_t senderPlayerId, uint32_t time, uint8_t jumped) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (!vortan::SessionClient(s)) return false;
  // The host's clock is the one truth; nobody else may set ours.
  if (senderPlayerId != s.session->m_nHostPlayerId) return false;
  const uint32_t old = m_gameTime;
  if (jumped) {
    m_gameTime = time;
    UpdateDayPhase();
    SetPendingJump(s, time - old);
    return true;
  }
  // Signed 64-bit values let the drift be negative. With our clock at 1000, a host time of 1005 is
  // within tolerance and ignored, while 1006 is adopted; this correction sets no pending jump.
  const int64_t drift = int64_t(old) - int64_t(time);
  if (drift >= -int64_t(kSyncTolerance) && drift <= int64_t(kSyncTolerance)) return false;
  m_gameTime = time;
  UpdateDayPhase();
  return true;
}

void CTimerWorld::SendRoutineSync() {
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (!vortan::SessionHost(s) || s.handler == nullptr) return;
  // 450 ticks at 15 per second put 30 seconds of running clock between sync points. The 0 marks a
  // routine time, so clients apply their tolerance.
  if (m_gameTime % kSyncPeriod == 0) s.handler->SendGameTime(m_gameTime, 0);
}

void CTimerWorld::StartTime() {
  m_active = 1;
  if (InCutsceneMode()) return;
  const vortan::GameServices s = vortan::CurrentGameServices();
  // Takes back one count that StopTime added and hides the interface again. In cutscene mode the
  // clock still starts, but the count and the interface are left alone.
  if (s.world != nullptr && s.world->m_nHiddenInterfaceHold > 0) {
    --s.world->m_nHiddenInterfaceHold;
    s.world->HideInterface();
  }
}

void CTimerWorld::StopTime() {
  // At time 0 there is no tick to take back; wrapping would throw the clock
  // to the end of its range.
  if (m_gameTime > 0) --m_gameTime;
  m_active = 0;
  // Forgets the last twilight level, so after a restart the first twilight step whose level
  // differs from 255 calls the area's fade again.
  m_fadeLevel = 255;
  if (InCutsceneMode()) return;
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (s.world == nullptr) return;
  // The first stop with a hidden interface shows it and starts the count. A further stop finds it
  // visible, so the count above 0 is what tells that it had been hidden and must still be counted.
  if (vortan::IsWorldGuiHidden()) {
    ++s.world->m_nHiddenInterfaceHold;
    s.world->UnhideInterface();
  } else if (s.world->m_nHiddenInterfaceHold > 0) {
    ++s.world->m_nHiddenInterfaceHold;
  }
}

// Dawn and dusk fade the area's ambience one level at a time; true when t
// lies in either, whether or not the level changed.
bool CTimerWorld::FadeTwilight(CGameArea* area, uint32_t t) {
  const bool dawn = t >= kTimeDawn && t < kTimeDay;
  const bool dusk = t >= kTimeDusk && t < kTimeNight;
  if (!dawn && !dusk) return false;
  const uint8_t level = dawn ? DawnLevel(t) : DuskLevel(t);
  // 4500 ticks share 256 levels, so a level lasts 17 or 18 ticks; comparing with the last one
  // keeps the area from being called on each of them.
  if (level != m_fadeLevel) {
    if (dawn) {
      area->FadeAmbientAtDawn(level, 1);
    } else {
      area->FadeAmbientAtDusk(level, 1);
    }
    m_fadeLevel = level;
  }
  return true;
}

void CTimerWorld::UpdateDayPhase() {
  CGameArea* area = VisibleArea();
  if (area == nullptr) return;
  const uint32_t t = m_gameTime % kTicksPerDay;
  if (t >= kTimeDay && t < kTimeDusk) {
    area->PlayDayAmbient();
    m_fadeLevel = 255;
  } else if (!FadeTwilight(area, t)) {
    // Reached for times before dawn and from kTimeNight on, because FadeTwilight has already
    // claimed both twilights.
    area->PlayNightAmbient();
    m_fadeLevel = 255;
  }
}

void CTimerWorld::StepDayPhase() {
  CGameArea* area = VisibleArea();
  if (area == nullptr) return;
  const uint32_t t = m_gameTime % kTicksPerDay;
  // Day and night ambience start on one exact tick, so this works only when the clock moves tick
  // by tick; a jump needs UpdateDayPhase. On other ticks outside twilight FadeTwilight does
  // nothing.
  if (t == kTimeDay) {
    area->PlayDayAmbient();
    m_fadeLevel = 255;
  } else if (t == kTimeNight) {
    area->PlayNightAmbient();
    m_fadeLevel = 255;
  } else {
    FadeTwilight(area, t);
  }
}

bool CTimerWorld::IsDawn() const {
  const uint32_t t = m_gameTime % kTicksPerDay;
  return t >= kTimeDawn && t < kTimeDay;
}

bool CTimerWorld::IsDay() const {
  const uint32_t t = m_gameTime % kTicksPerDay;
  return t >= kTimeDay && t < kTimeDusk;
}

bool CTimerWorld::IsDusk() const {
  const uint32_t t = m_gameTime % kTicksPerDay;
  return t >= kTimeDusk && t < kTimeNight;
}

bool CTimerWorld::IsNight() const {
  const uint32_t t = m_gameTime % kTicksPerDay;
  // Night runs across the end of the day, hence the "or" where the other three phases use "and".
  return t < kTimeDawn || t >= kTimeNight;
}

namespace {

// Rule cells are decimal integers; a cell without digits reads 0.
int64_t Cell(const C2DATable& table, const char* column, const char* row) {
  return std::strtoll(table.GetAt(CString(column), CString(row)).GetString(), nullptr, 10);
}

// The calendar tables: the active rules' when a rules object exists, else
// read for this call.
struct CalendarTables {
  C2DATable ownMonths, ownYears;
  const C2DATable* months = nullptr;
  const C2DATable* years = nullptr;
  // The pointers may refer to this object's own tables, so it must outlive their use and must not
  // be copied: a copy would still point into the original.
  CalendarTables() {
    if (const CGameRules* rules = vortan::GetActiveRules()) {
      months = &rules->Table(RuleTable::MONTHS);
      years = &rules->Table(RuleTable::YEARS);
    } else {
      vortan::Load2DA(ownMonths, CResRef("MONTHS"));
      vortan::Load2DA(ownYears, CResRef("YEARS"));
      months = &ownMonths;
      years = &ownYears;
    }
  }
};

std::string Decimal(uint64_t v) { return std::to_string(v); }

}  // namespace

bool CTimerWorld::HasCalendar() {
  CalendarTables tables;
  // Row 0 is enough, because FormatDateTime ends its month count at the first row without days.
  return Cell(*tables.months, "DAYS", "0") > 0;
}

void CTimerWorld::FormatDateTime(uint32_t time, uint32_t formatStrref, CString& out) {
  CalendarTables tables;
  const C2DATable& months = *tables.months;
  const C2DATable& years = *tables.years;

  // The month count is the run of rows with days; the first row without
  // ends it.
  std::vector<int64_t> days;
  int64_t yearLength = 0;
  for (int m = 0; m < 1000; ++m) {
    const int64_t d = Cell(months, "DAYS", std::to_string(m).c_str());
    if (d <= 0) break;
    days.push_back(d);
    yearLength += d;
  }
  const int64_t startYear = Cell(years, "VALUE", "STARTYEAR");
  const int64_t startTime = Cell(years, "VALUE", "STARTTIME");
  const uint32_t normalFormat = uint32_t(Cell(years, "VALUE", "NORMALDAYMONTHFORMAT"));
  const uint32_t specialFormat = uint32_t(Cell(years, "VALUE", "SPECIALDAYMONTHFORMAT"));

  // STARTTIME is turned into ticks at 15 each and only whole days are kept; a remaining part of a
  // day does not shift the hour below.
  const uint64_t startDay = uint64_t(startTime * 15) / kTicksPerDay;
  const uint64_t absoluteDay = startDay + time / kTicksPerDay;
  const uint32_t hour = (time % kTicksPerDay) / kTicksPerHour;
  const uint32_t minute = (time % kTicksPerHour) / 900;

  uint64_t dayOfMonth = 0;
  size_t month = 0;
  int64_t year = startYear;
  bool oneDayMonth = false;
  if (yearLength > 0) {
    uint64_t r = (absoluteDay + 1) % uint64_t(yearLength);
    // Takes off whole months until the rest falls inside one. With months of 30, 1 and 30 days, a
    // remainder of 30 stops at index 1 with 0 left, which is the one-day month.
    for (month = 0; month < days.size(); ++month) {
      if (r < uint64_t(days[month])) break;
      r -= uint64_t(days[month]);
    }
    if (month >= days.size()) month = days.size() - 1;
    dayOfMonth = r;
    year = int64_t(absoluteDay / uint64_t(yearLength)) + startYear;
    oneDayMonth = days[month] == 1;
  } else {
    // Without a month that has days there is no calendar to divide by: the
    // date reads day 1 of month 1 with no month name.
    vortan::LogWarn("FormatDateTime: the MONTHS table has no month with days; the date reads day 1 of month 1");
  }

  CTalkTable* talk = vortan::ApplicationTalkTable();
  CMapStringToString scratch;
  // Without a talk table the tokens go into a throwaway map, which spares each SetAt a null test.
  CMapStringToString& tokens = talk != nullptr ? talk->m_tokens : scratch;
  tokens.SetAt("MINUTE", Decimal(minute).c_str());
  tokens.SetAt("HOUR", Decimal(hour).c_str());
  tokens.SetAt("DAY", Decimal(dayOfMonth + 1).c_str());
  tokens.SetAt("MONTH", Decimal(month + 1).c_str());
  tokens.SetAt("YEAR", std::to_string(year).c_str());
  if (yearLength > 0) {
    const uint32_t name = uint32_t(Cell(months, "NAME", std::to_string(month).c_str()));
    tokens.SetAt("MONTHNAME", GetStrrefText(name).GetString());
  } else {
    tokens.SetAt("MONTHNAME", "");
  }
  tokens.SetAt("GAMEDAY", Decimal(time / kTicksPerDay + 1).c_str());
  tokens.SetAt("GAMEDAYS", Decimal(time / kTicksPerDay).c_str());
  // Fetched after the day and month tokens are set, so that a format text using them is filled
  // with this call's values.
  tokens.SetAt("DAYANDMONTH", GetStrrefText(oneDayMonth ? specialFormat : normalFormat).GetString());

  const uint32_t dayCount = time / kTicksPerDay;
  const uint32_t hourCount = (time % kTicksPerDay) / kTicksPerHour;
  std::string duration, durationNoAnd;
  // A zero day count is left out, while the hours are given even when 0. A time of 112500 is one
  // day and one hour: day text, "and" text, hour text, the second form without the middle one.
  if (dayCount >= 1) {
    const std::string text = GetStrrefText(dayCount > 1 ? kStrDays : kStrOneDay).GetString();
    duration += text;
    durationNoAnd += text;
    duration += " ";
    duration += GetStrrefText(kStrAnd).GetString();
    duration += " ";
    durationNoAnd += " ";
  }
  const std::string hours = GetStrrefText(hourCount == 1 ? kStrOneHour : kStrHours).GetString();
  duration += hours;
  durationNoAnd += hours;
  tokens.SetAt("DURATION", duration.c_str());
  tokens.SetAt("DURATIONNOAND", durationNoAnd.c_str());

  // Must come last: the lookup fills in the tokens as they stand at this moment.
  out = GetStrrefText(formatStrref);
}
