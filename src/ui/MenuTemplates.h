// Template instances: copies of a template's nested item appended to its menu, found by template name and instance id.
#pragma once

#include <cstdint>

#include "ui/UiRecords.h"

namespace vortan::ui {

// The most instances one template has at a time.
inline constexpr int32_t kMaxTemplateInstances = 4096;

// Width and height 0 keep the nested item's size; either non-zero sets both.
// Answers the instance, or null for an unknown template or one that has
// kMaxTemplateInstances already (logged once for the template).
UiItem* CreateTemplateInstance(const char* templateName, int32_t instanceId, int32_t x, int32_t y,
                               int32_t width = 0, int32_t height = 0);
// Every instance of the template.
void DestroyItemsByName(const char* templateName);
// Exactly the instances with that id.
void DestroyTemplateInstance(const char* templateName, int32_t instanceId);
void SetTemplateInstancePosition(const char* templateName, int32_t instanceId, int32_t x, int32_t y);

// True only for an item record that is alive: one of the pool's (the loaded
// menus' items) or a template instance not yet destroyed. Light userdata
// from Lua is checked against it before use, so a freed record or any other
// address a script forges is refused without being read.
bool IsLiveItem(const void* item);
// True for the record of an instance destroyed already (not read: it may
// be freed).
bool IsDestroyedInstance(const void* item);

// While one lives (a menu being drawn), destroyed instances leave their
// menus at once but their records are freed when the last one ends: the
// item whose Lua destroyed them may be the one being drawn.
class InstanceFreesHeld {
 public:
  InstanceFreesHeld();
  ~InstanceFreesHeld();
  InstanceFreesHeld(const InstanceFreesHeld&) = delete;
  InstanceFreesHeld& operator=(const InstanceFreesHeld&) = delete;
};

}  // namespace vortan::ui
