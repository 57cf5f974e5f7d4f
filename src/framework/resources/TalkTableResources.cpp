// The talk table's TLK files as mapped files, its engine strings from a 2DA and its override strings as resources.
#include "framework/resources/TalkTableResources.h"

#include <cstring>
#include <memory>
#include <vector>

#include "framework/core/C2DATable.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/resources/CResource.h"
#include "framework/resources/MappedFile.h"
#include "framework/resources/TableResources.h"

namespace {

// Connects a talk table to its outside data: the two TLK files, the engine strings and the
// override strings kept in the resources named "default". Override strings travel both ways:
// BuildOverrideTable writes the table into its resource, while AttachOverrideTable replaces the
// resource's bytes and reads them back. A caller that wants the current bytes calls
// GetOverrideTableSize first and CopyOverrideTable after it.
constexpr int32_t kOverrideTextType = 1030;
constexpr int32_t kOverrideTableType = 1031;

// A TLK file mapped whole for as long as a slot of the table holds it.
class MappedTalkFile : public vortan::TalkFileBytes {
 public:
  bool Open(const char* path) { return m_file.Open(path); }
  const uint8_t* Data() const override { return m_file.GetData(); }
  uint32_t Size() const override { return m_file.GetLength(); }

 private:
  CMappedFile m_file;
};

CResource* OverrideResource(int32_t type, bool create) { return dimmFindResource(CResRef("default"), type, create); }

}  // namespace

namespace vortan {

bool OpenTalkFile(CTalkTable& table, int index, const char* path) {
  if (index < 0 || index > 1) return false;
  auto file = std::make_shared<MappedTalkFile>();
  // The result of Open is not tested here; SetFile gets the file either way, and its answer is the
  // one returned.
  file->Open(path);
  return table.SetFile(index, std::move(file), path);
}

void OpenTalkTables(CTalkTable& table) {
  C2DATable engine;
  Load2DA(engine, CResRef("ENGINEST"));
  // Starts at 0 so that rows the 2DA lacks, or all of them when it cannot be read, give 0; rows
  // past kEngineStringCount are ignored.
  std::vector<uint32_t> strrefs(CTalkTable::kEngineStringCount, 0);
  for (int i = 0; i < engine.m_nSizeY && i < CTalkTable::kEngineStringCount; ++i)
    strrefs[size_t(i)] = uint32_t(engine.GetIntAt(CPoint(0, i)));
  table.SetEngineStrings(CTalkTable::kFirstEngineStrref, CTalkTable::kEngineStringCount, strrefs.data());
  OpenTalkFile(table, 0, "install:/dialog.tlk");
  OpenTalkFile(table, 1, "install:/dialogf.tlk");
}

void ReadOverrideStrings(CTalkTable& table) {
  CResource* strings = OverrideResource(kOverrideTableType, false);
  const uint8_t* data = strings ? strings->GetData() : nullptr;
  // A missing resource reaches the table as null with size 0, so the call at the end is made in
  // every case.
  const uint32_t size = data ? strings->m_size : 0;
  const uint8_t* companion = nullptr;
  uint32_t companionSize = 0;
  // The text blocks are made resident only for the older form, which reads them.
  if (data != nullptr && CTalkTable::OverrideTableNeedsCompanion(data, size)) {
    CResource* blocks = OverrideResource(kOverrideTextType, false);
    companion = blocks ? blocks->GetData() : nullptr;
    companionSize = companion ? blocks->m_size : 0;
  }
  table.ReadOverrideStrings(data, size, companion, companionSize);
}

void BuildOverrideTable(CTalkTable& table) {
  std::vector<uint8_t> bytes = table.BuildOverrideTableBytes();
  CResource* strings = OverrideResource(kOverrideTableType, true);
  if (strings == nullptr) {
    LogError("talk table: no override resource \"default\" could be made");
    return;
  }
  dimmAttachData(strings, bytes.data(), uint32_t(bytes.size()), true, true);
}

// Builds first, since the resource may hold an older state of the table; the size is then that of
// the bytes CopyOverrideTable goes on to copy.
uint32_t GetOverrideTableSize(CTalkTable& table) {
  BuildOverrideTable(table);
  CResource* strings = OverrideResource(kOverrideTableType, false);
  return strings != nullptr && strings->GetData() != nullptr ? strings->m_size : 0;
}

// With null data the resource's present bytes stay and are simply read again.
void AttachOverrideTable(CTalkTable& table, const uint8_t* data, uint32_t size) {
  CResource* strings = OverrideResource(kOverrideTableType, true);
  if (strings != nullptr && data != nullptr) dimmAttachData(strings, const_cast<uint8_t*>(data), size, false, true);
  ReadOverrideStrings(table);
}

// Builds nothing: it copies what the resource holds, cut to the maximum, so 100 stored bytes with
// a maximum of 64 give 64.
uint32_t CopyOverrideTable(uint8_t* buffer, uint32_t maximum) {
  CResource* strings = OverrideResource(kOverrideTableType, false);
  const uint8_t* data = strings ? strings->GetData() : nullptr;
  if (data == nullptr || buffer == nullptr) return 0;
  uint32_t n = strings->m_size < maximum ? strings->m_size : maximum;
  std::memcpy(buffer, data, n);
  return n;
}

}  // namespace vortan
