// The type-code table and the factory of resource classes.
#include "framework/resources/ResourceTypes.h"

#include "framework/resources/BamResource.h"
#include "framework/resources/BmpResource.h"
#include "framework/resources/CResource.h"
#include "framework/resources/FontResource.h"
#include "framework/resources/MosResource.h"
#include "framework/resources/MovieResource.h"
#include "framework/resources/PltResource.h"
#include "framework/resources/PngResource.h"
#include "framework/resources/PvrzResource.h"
#include "framework/resources/ResourceFormats.h"
#include "framework/resources/SoundResource.h"
#include "framework/resources/TextResource.h"
#include "framework/resources/TisResource.h"

namespace {

// Translates between numeric resource type codes and file extensions, and builds the object that
// serves a given code. Both look-ups scan one constant table from the top, so its rows need no
// order. Object creation goes through a replaceable factory pointer and falls back to a built-in
// switch when that pointer is null. The switch works on the codes alone, so a new type with its
// own class needs a table row and a case.
struct TypeRow {
  int32_t code;
  const char* ext;
};

// Extensions must be lower case here: the look-up folds only the caller's text before comparing.
constexpr TypeRow kTypes[] = {
    {1, "bmp"},     {2, "mve"},     {3, "tga"},     {4, "wav"},     {5, "wfx"},     {6, "plt"},
    {1000, "bam"},  {1001, "wed"},  {1002, "chu"},  {1003, "tis"},  {1004, "mos"},  {1005, "itm"},
    {1006, "spl"},  {1007, "bcs"},  {1008, "ids"},  {1009, "cre"},  {1010, "are"},  {1011, "dlg"},
    {1012, "2da"},  {1013, "gam"},  {1014, "sto"},  {1015, "wmp"},  {1016, "eff"},  {1017, "bs"},
    {1018, "chr"},  {1019, "vvc"},  {1020, "vef"},  {1021, "pro"},  {1022, "bio"},  {1023, "wbm"},
    {1026, "gui"},  {1027, "sql"},  {1028, "pvrz"}, {1029, "glsl"}, {1030, "tot"},  {1031, "toh"},
    {1032, "menu"}, {1033, "lua"},  {1034, "ttf"},  {1035, "png"},  {2050, "ini"},
};
static_assert(sizeof(kTypes) / sizeof(kTypes[0]) == 41, "the type table has 41 rows");

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

ResourceFactory g_factory = nullptr;

}  // namespace

// The result points at a string literal, so it stays valid for the whole run and must not be
// freed.
const char* dimmExtensionFromType(int32_t type) {
  for (const TypeRow& row : kTypes)
    if (row.code == type) return row.ext;
  return "";
}

int32_t dimmTypeFromExtension(const char* extension) {
  if (!extension) return 0;
  for (const TypeRow& row : kTypes) {
    // "BMP" matches three letters and both texts end at i = 3, giving 1. For "bc" against "bcs"
    // the input's terminator differs from 's', which stops the loop before it reads further.
    int i = 0;
    while (row.ext[i] && Lower(extension[i]) == row.ext[i]) ++i;
    // Exact: a known extension followed by a further character is not it.
    if (!row.ext[i] && !extension[i]) return row.code;
  }
  return 0;
}

void dimmSetResourceFactory(ResourceFactory factory) { g_factory = factory; }

// An installed factory must not pass its leftovers back here, as it would call itself without end.
CResource* dimmCreateResObject(int32_t type) { return g_factory ? g_factory(type) : dimmCreateBaseResObject(type); }

CResource* dimmCreateBaseResObject(int32_t type) {
  // Tested before the switch, so a code accepted here never reaches a case below.
  if (vortan::IsTextResourceType(type)) return new CTextResource;
  switch (type) {
    case 1:
      return new CBmpResource;
    case 4:
      return new CWavResource;
    case 6:
      return new CPltResource;
    case 1000:
      return new CBamResource;
    case 1003:
      return new CTisResource;
    case 1004:
      return new CMosResource;
    case 1028:
      return new CPvrzResource;
    case 1034:
      return new CTtfResource;
    case 1035:
      return new CPngResource;
    case 5:
    case 1019:
    case 1020:
    case 1021:
      return new CBinaryResource;
    case 1001:
      return new CWedResource;
    case 1002:
      return new CChuResource;
    case 1005:
      return new CItmResource;
    case 1006:
      return new CSplResource;
    case 1009:
      return new CCreResource;
    case 1010:
      return new CAreResource;
    case 1011:
      return new CDlgResource;
    case 1013:
      return new CGamResource;
    case 1014:
      return new CStoResource;
    case 1015:
      return new CWmpResource;
    case 1016:
      return new CEffResource;
    case 1018:
      return new CChrResource;
    case 1022:
      return new CBioResource;
    case 2050:
      return new CIniResource;
    case 1023:
      return new CWbmResource();
    // Codes outside the table, such as the 0 of an unknown extension, also land here if the text
    // test declines them, so the result is never null.
    default:
      // Every type without a class of its own serves its bytes as they are.
      return new CResource;
  }
}
