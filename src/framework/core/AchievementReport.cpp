// The installed achievement report.
#include "framework/core/AchievementReport.h"

namespace vortan {
namespace {
AchievementReporter g_reporter = nullptr;
}  // namespace

void SetAchievementReporter(AchievementReporter reporter) { g_reporter = reporter; }

void ReportAchievement(const char* name) {
  if (g_reporter != nullptr && name != nullptr) g_reporter(name);
}

}  // namespace vortan
