// Shared body of the picture fuzz targets: a resource object over an exactly sized copy of the input, parsed as a loose file.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "framework/resources/CResource.h"

template <typename T>
std::unique_ptr<T> FuzzResource(const uint8_t* data, size_t size, int32_t type) {
  auto r = std::make_unique<T>();
  r->m_type = type;
  r->m_name = "FUZZ";
  // Exactly sized, so that any read past the input is caught.
  r->m_data = new uint8_t[size ? size : 1];
  if (size) std::memcpy(r->m_data, data, size);
  r->m_size = uint32_t(size);
  r->m_count = 1;
  r->m_owned = true;
  r->GetData();
  return r;
}

// Quiets the engine's error log for the run: every refused input logs.
void QuietPictureLog();
