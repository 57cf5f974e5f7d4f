// Shared helpers of the picture format tests: the generated fixtures and resource objects built over copies of their bytes.
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "framework/resources/CResource.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {

// The fixture folder, written once per test binary by the generator.
inline const TempDir& PictureDir() {
  static TempDir dir;
  static const int written = RunFixtureGen({"pictures", dir.str()});
  (void)written;
  return dir;
}

inline Bytes PictureBytes(const std::string& name) {
  std::optional<Bytes> b = ReadFile(PictureDir() / name);
  EXPECT_TRUE(b.has_value()) << name;
  return b.value_or(Bytes{});
}

// An unregistered resource of class T owning an exactly sized copy of
// `bytes` (so reading one byte past it is caught), made resident and parsed
// as a loose file would be.
template <typename T>
std::unique_ptr<T> MakeResource(const Bytes& bytes, int32_t type, const char* name = "FIXTURE") {
  auto r = std::make_unique<T>();
  r->m_name = dimmInternName(name);
  r->m_type = type;
  r->m_data = new uint8_t[bytes.empty() ? 1 : bytes.size()];
  if (!bytes.empty()) std::memcpy(r->m_data, bytes.data(), bytes.size());
  r->m_size = uint32_t(bytes.size());
  r->m_count = 1;
  r->m_owned = true;
  r->GetData();
  return r;
}

template <typename T>
std::unique_ptr<T> LoadPicture(const std::string& file, int32_t type) {
  return MakeResource<T>(PictureBytes(file), type);
}

}  // namespace vortan::testing
