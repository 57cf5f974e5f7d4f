// The default paper-doll source: no creature animation offers layers yet.
#include "game/PaperDoll.h"

namespace {

class NoAnimationSource : public IPaperDollSource {
 public:
  bool GetPaperDollLayer(CVidCell&, std::string&, int32_t) override { return false; }
  bool GetPlainBody(CVidCell&, std::string&) override { return false; }
};

NoAnimationSource g_default;
IPaperDollSource* g_source = &g_default;

}  // namespace

IPaperDollSource& PaperDollSource() { return *g_source; }
void SetPaperDollSource(IPaperDollSource* source) { g_source = source ? source : &g_default; }
