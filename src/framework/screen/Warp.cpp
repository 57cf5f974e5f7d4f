// The framework's screen: its timed objects and the switch through the framework object.
#include "framework/screen/Warp.h"

#include "framework/core/ScreenMetrics.h"
#include "framework/screen/ScreenHost.h"

namespace vortan {

namespace {
ScreenHost* g_host = nullptr;
}  // namespace

ScreenHost* GetScreenHost() { return g_host; }
void SetScreenHost(ScreenHost* host) { g_host = host; }

TimedObject::~TimedObject() {
  if (m_pOwnerList) m_pOwnerList->erase(m_node);
}

}  // namespace vortan

CWarp::~CWarp() {
  // The objects are not ours; they only must not point into a dead list.
  for (vortan::TimedObject* object : m_timedObjects) object->m_pOwnerList = nullptr;
  m_timedObjects.clear();
}

void CWarp::SwitchToEngine(CVortanEngine* target) {
  vortan::ScreenHost* host = vortan::GetScreenHost();
  if (target && host) host->SelectEngine(target);
}

void CWarp::AddTimedObject(vortan::TimedObject* object) {
  if (!object) return;
  RemoveTimedObject(object);
  object->m_node = m_timedObjects.insert(m_timedObjects.end(), object);
  object->m_pOwnerList = &m_timedObjects;
}

void CWarp::RemoveTimedObject(vortan::TimedObject* object) {
  if (!object || !object->m_pOwnerList) return;
  object->m_pOwnerList->erase(object->m_node);
  object->m_pOwnerList = nullptr;
}

void CWarp::TickTimers() {
  // A frame-rate step in 0.1 ms; the rate is kept within 10..90 by the
  // framework, the guard only keeps a bad value from dividing by zero.
  int32_t rate = g_nMaxFrameRate > 0 ? g_nMaxFrameRate : 30;
  int32_t step = 10000 / rate;
  for (auto it = m_timedObjects.begin(); it != m_timedObjects.end();) {
    vortan::TimedObject* object = *it;
    ++it;  // the action or the removal below may take this node away
    if (object->m_bFireEveryTick) {
      object->Fire();
    } else {
      object->m_nAccumulator += step;
      if (object->m_nAccumulator >= object->m_nPeriod) {
        object->Fire();
        object->m_nAccumulator = object->m_nPeriod > 0 ? object->m_nAccumulator % object->m_nPeriod : 0;
      }
    }
    if (object->m_bAutoRemove && object->m_bRemoveNow && object->m_pOwnerList) {
      object->m_bRemoveNow = false;
      object->m_pOwnerList->erase(object->m_node);
      object->m_pOwnerList = nullptr;
    }
  }
}
