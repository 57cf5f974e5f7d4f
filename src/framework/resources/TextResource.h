// CTextResource: a text resource (scripts, tables, menus, shaders, Lua) as one string, unscrambled.
#pragma once

#include <string>

#include "framework/core/CString.h"
#include "framework/resources/CResource.h"

// A text resource of any of the text types (bcs, ids, 2da, bs, gui, sql,
// glsl, menu, lua). Parse takes the bytes as a string and restores them when
// they were stored scrambled; the string is the body.
class CTextResource : public CResource {
 public:
  bool Parse(uint8_t* data) override;
  void OnUnload() override { m_text.Empty(); }
  const void* Body() const override { return &m_text; }

  const CString& GetText() const { return m_text; }

  CString m_text;
};

namespace vortan {

// True for the type codes that CTextResource serves.
bool IsTextResourceType(int32_t type);

// The text of a resource made resident: the text of a CTextResource, or the
// unscrambled bytes of any other class. False when it cannot be made
// resident.
bool ReadResourceText(CResource* resource, std::string& text);

}  // namespace vortan
