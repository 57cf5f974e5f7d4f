// Text resources and the text reading the 2DA, IDS and talk-table loaders share.
#include "framework/resources/TextResource.h"

#include "framework/core/TextScramble.h"

// Turns stored resource bytes into plain text, either as a CTextResource's own string or straight
// from the bytes of another class. Parse succeeds on null data too, leaving an empty text.
bool CTextResource::Parse(uint8_t* data) {
  std::string text = vortan::UnscrambleText(data, data ? m_size : 0);
  m_text = CString(text.data(), int(text.size()));
  return true;
}

namespace vortan {

bool IsTextResourceType(int32_t type) {
  switch (type) {
    case 1007:
    case 1008:
    case 1012:
    case 1017:
    case 1026:
    case 1027:
    case 1029:
    case 1032:
    case 1033:
      return true;
    default:
      return false;
  }
}

bool ReadResourceText(CResource* resource, std::string& text) {
  text.clear();
  if (resource == nullptr) return false;
  if (auto* t = dynamic_cast<CTextResource*>(resource)) {
    // GetBody comes before m_text is read, since the string is filled only by Parse; a null answer
    // means there is no text.
    if (t->GetBody() == nullptr) return false;
    text.assign(t->m_text.GetString(), size_t(t->m_text.GetLength()));
    return true;
  }
  const uint8_t* data = resource->GetData();
  if (data == nullptr) return false;
  text = UnscrambleText(data, resource->m_size);
  return true;
}

}  // namespace vortan
