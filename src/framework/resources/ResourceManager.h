// The resource manager's start-up: folders, key file, archives, languages and the interface files, in their fixed order.
#pragma once

// Brings the resource manager up once: roots, language fonts, the folder
// list, the key file, every archive, the installed languages and the chosen
// language's folders, then the interface's translation marker, script API,
// include scripts and main menu file. Failures inside are logged and start-up
// goes on, so the answer is always true.
bool dimmInitialize();

// Drops everything dimmInitialize built (resource table, archives, folders):
// for tests and the process context's tear-down.
void dimmShutdownResources();
