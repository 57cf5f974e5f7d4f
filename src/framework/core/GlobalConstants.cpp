// The process-wide constant texts.
#include "framework/core/GlobalConstants.h"

// Defines the texts that other code reaches through extern declarations; the header has to come
// first, because a const object at namespace scope would otherwise get internal linkage and leave
// those references unresolved.
const CString g_emptyString1;
const CString g_emptyString2;
const CString g_emptyString3;

const CString g_scriptCommentKeyword("//");
const CString g_scriptIfKeyword("IF");
const CString g_scriptThenKeyword("THEN");
const CString g_scriptResponseKeyword("RESPONSE");
const CString g_scriptEndKeyword("END");

const CString g_deathVariablePrefix("SPRITE_IS_DEAD");

const CString g_shortGameName("Vortn");
const CString g_shortGameNameSecond("Kelvh");
const CString g_iconResourceName("IDI_QUENLIN");
const CString g_campaignModeName("ax8nnqwn");

CString g_resolutionText;
