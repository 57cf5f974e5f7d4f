// The in-memory stand-in for the resource manager's neighbour services, and the current services.
#include "framework/resources/ResourceServices.h"

#include <algorithm>

namespace vortan {

std::optional<std::string> InMemoryResourceServices::GetOption(const std::string& section, const std::string& key) {
  auto s = options.find(section);
  // A missing section and a missing key both answer nullopt; a key stored with empty text answers
  // an empty string.
  if (s == options.end()) return std::nullopt;
  for (const auto& [k, v] : s->second)
    if (k == key) return v;
  return std::nullopt;
}

void InMemoryResourceServices::SetOption(const std::string& section, const std::string& key,
                                         const std::string& value) {
  // Indexing creates the section on its first write.
  auto& entries = options[section];
  for (auto& [k, v] : entries) {
    if (k == key) {
      // Overwriting in place keeps keys unique and their order: a=1, b=2, then a=3 enumerates a=3,
      // b=2.
      v = value;
      return;
    }
  }
  entries.emplace_back(key, value);
}

void InMemoryResourceServices::EnumOptionsSection(
    const std::string& section, const std::function<void(const std::string&, const std::string&)>& visit) {
  auto s = options.find(section);
  if (s == options.end()) return;
  // `visit` must not add keys to this section, since growing the vector invalidates the loop's
  // iterators.
  for (const auto& [k, v] : s->second) visit(k, v);
}

std::optional<std::string> InMemoryResourceServices::LoadMenuFile(CResource* menu) {
  menusLoaded.push_back(menu);
  return menuError;
}

namespace {
InMemoryResourceServices g_standIn;
ResourceServices* g_services = nullptr;
}  // namespace

ResourceServices& GetResourceServices() { return g_services ? *g_services : g_standIn; }
// The object must outlive its use here; references fetched earlier still name the previous
// services.
void SetResourceServices(ResourceServices* services) { g_services = services; }

}  // namespace vortan
