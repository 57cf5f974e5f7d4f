// CEffectRef: the holder of one EFF resource and the effect it makes.
#pragma once

#include "framework/core/CResRef.h"
#include "framework/resources/CResource.h"

class CActiveEffect;

// An EFF resource (type 1016, "EFF V2.0" and one 264-byte image) by name.
// Containers, doors and trigger regions keep one for their trap or script
// effect. The resource stays resident when the holder lets it go.
class CEffectRef {
 public:
  static constexpr int32_t kResourceType = 1016;
  static constexpr uint32_t kFileSize = 8 + 264;

  CEffectRef() = default;
  explicit CEffectRef(const CResRef& name) { SetResRef(name); }

  // Points the holder at the registered resource of that name; an empty or
  // unknown name leaves it empty.
  void SetResRef(const CResRef& name) { m_holder.SetResRef(name); }
  const CResRef& GetResRef() const { return m_holder.GetResRef(); }
  CResource* GetResource() const { return m_holder.GetResource(); }

  // A new effect from the resource's image with its first-application flag
  // set, owned by the caller; null without a resource, and (each with one
  // line naming the file) without data, for a resource shorter than a whole
  // file or for an opcode without a class.
  CActiveEffect* CreateEffect();

 private:
  CResourceHolder<kResourceType> m_holder;
};
