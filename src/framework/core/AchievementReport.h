// The store platform's achievement report as code below the application reaches it.
#pragma once

namespace vortan {

// The application installs its report (the store platform's unlock) when it
// starts and takes it away when it goes; without one nothing is reported.
using AchievementReporter = void (*)(const char* name);
void SetAchievementReporter(AchievementReporter reporter);
// Reports the achievement named by the global variable that earned it.
void ReportAchievement(const char* name);

}  // namespace vortan
