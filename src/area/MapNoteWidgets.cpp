// The map notes' application services: the session's note packets through the application's handler, and the area map's "TEMPLATE_mapnote" widgets and flag picture.
#include "area/GameArea.h"
#include "area/MapNotes.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/NetMessages.h"
#include "render/image/CVidCell.h"
#include "ui/MenuTemplates.h"

namespace {

// Adapts the note list's two outside interfaces to the running application: session calls go to
// the network message handler, widget calls to the menu engine's templates. Neither adapter keeps
// state of its own; the handler, the services and the visible area are looked up again on each
// call, so nothing here goes stale when they change. The two functions at the end hand out one
// shared object each, which a note list uses when it was given none.
CNetMessageHandler* Handler() { return vortan::CurrentGameServices().handler; }

class CApplicationNoteSession : public IMapNoteSession {
 public:
  bool InSession() const override { return vortan::SessionActive(vortan::CurrentGameServices()); }
  bool IsHost() const override { return vortan::SessionHost(vortan::CurrentGameServices()); }
  bool IsApplying() const override {
    const CNetMessageHandler* h = Handler();
    return h != nullptr && h->m_bApplyingMapNote != 0;
  }
  // The flag lives in the handler, so the note lists of all areas see the same one. Without a
  // handler the call does nothing and IsApplying answers false.
  void SetApplying(bool on) override {
    if (CNetMessageHandler* h = Handler()) h->m_bApplyingMapNote = on ? 1 : 0;
  }
  void SendMapNote(const CResRef& a, int32_t x, int32_t y, const CString& t, uint32_t c, uint32_t s) override {
    if (CNetMessageHandler* h = Handler()) h->SendMapNote(a.ToString().GetString(), x, y, t.GetString(), c, s);
  }
  void RequestMapNote(const CResRef& a, int32_t x, int32_t y, const CString& t, uint32_t c, uint32_t s) override {
    if (CNetMessageHandler* h = Handler()) h->RequestMapNote(a.ToString().GetString(), x, y, t.GetString(), c, s);
  }
  void SendMapNoteRecord(const CResRef& a, int32_t x, int32_t y, const CString& t, uint32_t c,
                         uint32_t s) override {
    if (CNetMessageHandler* h = Handler())
      h->SendMapNoteRecord(a.ToString().GetString(), x, y, t.GetString(), c, s);
  }
  void RequestMapNoteRecord(const CResRef& a, int32_t x, int32_t y, const CString& t, uint32_t c,
                            uint32_t s) override {
    if (CNetMessageHandler* h = Handler())
      h->RequestMapNoteRecord(a.ToString().GetString(), x, y, t.GetString(), c, s);
  }
};

class CApplicationNoteWidgets : public IMapNoteWidgets {
 public:
  // On false the note list keeps the flag size it had.
  bool GetFlagSize(int32_t& width, int32_t& height) override {
    CVidCell flag(CResRef("FLAG1"));
    if (!flag.SequenceSet(0) || !flag.FrameSet(0)) return false;
    return flag.GetFrameSize(width, height);
  }
  // Through the visible area's view: its screen rectangle and top-left,
  // then divided by the zoom.
  CPoint WorldToScreen(const CPoint& world) override {
    CMerGame* game = vortan::GetGame();
    CGameArea* area = game != nullptr ? game->GetVisibleArea() : nullptr;
    // With no visible area there is no view to convert through, so the point comes back unchanged.
    if (area == nullptr) return world;
    const IAreaDrawViewport& view = *area->m_pDrawViewport;
    const CRect r = view.GetViewportRect();
    const CPoint v = view.GetViewPosition();
    // A zoom of zero or less counts as 1, which keeps the division below defined.
    const float zoom = view.GetZoom() > 0.0f ? view.GetZoom() : 1.0f;
    // With left 100, world x 500, view x 300 and zoom 2 this gives (100 + 500 - 300) / 2 = 150;
    // the rectangle's corner is divided too.
    return {int32_t(float(r.left + world.x - v.x) / zoom), int32_t(float(r.top + world.y - v.y) / zoom)};
  }
  void Create(int32_t id, const CPoint& at) override { vortan::ui::CreateTemplateInstance(kTemplate, id, at.x, at.y); }
  void Destroy(int32_t id) override {
    if (id == -1)
      vortan::ui::DestroyItemsByName(kTemplate);
    else
      vortan::ui::DestroyTemplateInstance(kTemplate, id);
  }
  void Move(int32_t id, const CPoint& at) override {
    vortan::ui::SetTemplateInstancePosition(kTemplate, id, at.x, at.y);
  }
};

}  // namespace

IMapNoteSession& ApplicationMapNoteSession() {
  static CApplicationNoteSession session;
  return session;
}

IMapNoteWidgets& ApplicationMapNoteWidgets() {
  static CApplicationNoteWidgets widgets;
  return widgets;
}
