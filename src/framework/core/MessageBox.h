// Message boxes for the player, which become log lines in headless runs.
#pragma once

namespace vortan {

// Shows a modal error box with the title and text, and logs both. When the
// environment variable VORTAN_HEADLESS is set (tests, machines without a
// desk to click on) only the log line is written, so nothing waits for a
// click that never comes.
void ShowMessageBox(const char* title, const char* text);

}  // namespace vortan
