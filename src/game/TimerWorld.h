// CTimerWorld: the game clock, its day and night phases and its calendar and duration texts.
#pragma once

#include <cstdint>

#include "framework/core/CString.h"

// Game time in ticks since the start of the game: 15 per second, 4500 per
// game hour, 108000 per day. The clock runs only between StartTime and
// StopTime, drives the visible area's day and night ambience, and in a
// session follows the host (clients ask the host to add time and adopt its
// broadcasts). The game object owns the one instance.
class CGameArea;

class CTimerWorld {
 public:
  static constexpr uint32_t kTicksPerSecond = 15;
  static constexpr uint32_t kTicksPerHour = 4500;
  static constexpr uint32_t kTicksPerDay = 108000;
  static constexpr uint32_t kHoursPerDay = 24;  // TIMESCALE_HOUR_PER_DAY
  // Starts of the day phases within a day (the Lua constants).
  static constexpr uint32_t kTimeDawn = 27000;
  static constexpr uint32_t kTimeDay = 31500;
  static constexpr uint32_t kTimeDusk = 94500;
  static constexpr uint32_t kTimeNight = 99000;
  // Advances of one game minute or less are dropped.
  static constexpr uint32_t kMinimumAdvance = 900;
  // The routine synchronisation period and the drift a client tolerates.
  static constexpr uint32_t kSyncPeriod = 450;
  static constexpr uint32_t kSyncTolerance = 5;

  // The engine strrefs of the duration texts.
  static constexpr uint32_t kStrDays = 0xF003A9;
  static constexpr uint32_t kStrOneDay = 0xF003AA;
  static constexpr uint32_t kStrAnd = 0xF00334;
  static constexpr uint32_t kStrHours = 0xF003FE;
  static constexpr uint32_t kStrOneHour = 0xF003FF;

  CTimerWorld() = default;

  // The world update's step: on even frames of the application's frame
  // counter, one tick and the day-phase step, while the clock runs (or
  // when forced).
  void UpdateTime(bool force);
  void UpdateTime(bool force, uint32_t frameCounter);
  // Moves the clock forward by more than a minute; on a client only asks
  // the host to.
  void AdvanceTime(uint32_t ticks);
  // Forward to the next moment with that time of day (Lua method).
  void AdvanceCurrentTime(uint32_t timeOfDay);
  uint32_t GetCurrentTime() const { return m_gameTime; }  // Lua method
  // The hour of the day rounded to the nearest: it turns half an hour
  // before each full hour. The script triggers read this one.
  uint8_t GetCurrentHour() const {
    return uint8_t((uint64_t(m_gameTime) + kTicksPerHour / 2) % kTicksPerDay / kTicksPerHour);
  }
  // The hour of the day that has begun (the Lua method of that name): the
  // interface's clock shows the hour only once it has started.
  uint8_t GetStartedHour() const { return uint8_t(m_gameTime % kTicksPerDay / kTicksPerHour); }
  void StartTime();
  // Stops the clock and takes one tick off (never below 0).
  void StopTime();
  // The visible area's ambience for the time of day, from scratch.
  void UpdateDayPhase();
  // The per-tick ambience step.
  void StepDayPhase();
  // The four parts of the day on the time of day: dawn from 27000, day
  // from 31500, dusk from 94500, night from 99000 to the next dawn.
  bool IsDawn() const;
  bool IsDay() const;
  bool IsDusk() const;
  bool IsNight() const;

  // Sets the eleven game-time tokens of the application's talk table from
  // `time` and gives the format strref's text with them filled in.
  static void FormatDateTime(uint32_t time, uint32_t formatStrref, CString& out);
  // True when the MONTHS table has a first month with days.
  static bool HasCalendar();

  // The host's receiver of a client's 'T' 'c': applied only on the host of
  // an active session and only from a player of that session.
  bool OnAdvanceRequest(int32_t senderPlayerId, uint32_t ticks);
  // A client's receiver of the host's 'T' 't': adopted only on a client and
  // only from the host. True when the time was taken.
  bool OnTimeBroadcast(int32_t senderPlayerId, uint32_t time, uint8_t jumped);
  // The host's routine broadcast after the world update's UpdateTime.
  void SendRoutineSync();

  uint32_t m_gameTime = 0;
  uint8_t m_active = 0;
  uint8_t m_fadeLevel = 0;

 private:
  // Adds the time here and tells the clients (the host's half of an advance).
  void ApplyAdvance(uint32_t ticks);
  bool FadeTwilight(CGameArea* area, uint32_t t);
};

namespace vortan {

// The world timer of the game object; while no game object exists, one
// standing clock that tests may set. The rules read it through their own
// clock (rules/tables/ItemWorldSeam.h), which the game fills from this one.
CTimerWorld& GetWorldTimer();

}  // namespace vortan
