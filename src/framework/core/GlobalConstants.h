// Process-wide constant texts and squared ranges shared by the application, scripts and creatures.
#pragma once

#include <cstdint>

#include "framework/core/CString.h"

// The texts are built before main and live to the end of the process; every
// user refers to these very objects, so copies of them share one buffer.
// They are ordinary statics: reading them from another file's static
// constructor is not safe.

// Empty defaults of the script engine's object filters and of area objects.
extern const CString g_emptyString1;
extern const CString g_emptyString2;
extern const CString g_emptyString3;

// Keywords of the AI script source.
extern const CString g_scriptCommentKeyword;   // "//"
extern const CString g_scriptIfKeyword;        // "IF"
extern const CString g_scriptThenKeyword;      // "THEN"
extern const CString g_scriptResponseKeyword;  // "RESPONSE"
extern const CString g_scriptEndKeyword;       // "END"

// Prefix of the variables that count a creature's deaths.
extern const CString g_deathVariablePrefix;  // "SPRITE_IS_DEAD"

// The two short game names (the screenshot file prefix picks one by engine mode).
extern const CString g_shortGameName;        // "Vortn"
extern const CString g_shortGameNameSecond;  // "Kelvh"
extern const CString g_iconResourceName;     // "IDI_QUENLIN"
extern const CString g_campaignModeName;     // "ax8nnqwn"

// Set by the application when it loads the resolution options; starts empty.
extern CString g_resolutionText;

// Squared ranges: compared with sums of squared coordinate differences, never
// with plain distances, so no square root is taken.
constexpr int32_t SHORT_RANGE_SQUARED = 4096;         // 64 pixels
constexpr int32_t SECOND_SHORT_RANGE_SQUARED = 4096;  // 64 pixels
constexpr int32_t LONG_RANGE_SQUARED = 36864;         // 192 pixels
