// The chapter and text screens' seam: the installed screens, else the null object.
#include "game/ChapterScreens.h"

namespace vortan {
namespace {

IChapterScreens g_null;
IChapterScreens* g_screens = &g_null;

}  // namespace

IChapterScreens& ChapterScreens() { return *g_screens; }

void SetChapterScreens(IChapterScreens* screens) { g_screens = screens != nullptr ? screens : &g_null; }

}  // namespace vortan
