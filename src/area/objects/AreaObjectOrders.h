// The orders area objects' clicks give: the selection group's moves, the game's input-mode switch, the action bar and the area's ground click.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/Geometry.h"

class CGameArea;

namespace vortan {

// What a click on an area object asks of the selection group (its moves),
// of the game object (leaving a targeting mode), of the action bar and of
// the area (a click on the ground). Their owners implement it as they
// arrive; until then the recording object below stands in, so that the
// clicks' decisions can be seen.
class IAreaObjectOrders {
 public:
  virtual ~IAreaObjectOrders() = default;
  virtual void StopMembers() = 0;
  virtual void MoveToPoint(const CPoint& p, bool append, uint16_t formation, const CPoint& facing) = 0;
  virtual void SetDragFacing(const CPoint& p, uint16_t formation, const CPoint& facing) = 0;
  virtual void MoveToPointFacing(const CPoint& p, uint16_t formation, const CPoint& facing, int32_t flag) = 0;
  // The game object's input-mode switch (it also empties the pending
  // target lists).
  virtual void SetInputMode(uint16_t mode, uint32_t parameter) = 0;
  // The action bar's pressed button (100 = none), then the bar rebuilt.
  virtual void SetPressedButtonAndRefresh(int32_t button) = 0;
  virtual void OnClickGround(CGameArea* area, const CPoint& p) = 0;
};

// Writes every order down. The input-mode switch also does the game
// object's least part of it: mode and parameter stored, the picked-target
// ID list emptied.
class RecordingAreaObjectOrders : public IAreaObjectOrders {
 public:
  struct Order {
    std::string what;  // "stop", "move", "drag-facing", "move-facing", "input-mode", "button", "ground"
    CPoint point{-1, -1};
    CPoint facing{-1, -1};
    int32_t value = 0;  // formation, mode, button
    bool append = false;
  };
  void StopMembers() override { orders.push_back({"stop"}); }
  void MoveToPoint(const CPoint& p, bool append, uint16_t formation, const CPoint& facing) override {
    orders.push_back({"move", p, facing, formation, append});
  }
  void SetDragFacing(const CPoint& p, uint16_t formation, const CPoint& facing) override {
    orders.push_back({"drag-facing", p, facing, formation});
  }
  void MoveToPointFacing(const CPoint& p, uint16_t formation, const CPoint& facing, int32_t flag) override {
    orders.push_back({"move-facing", p, facing, formation, flag != 0});
  }
  void SetInputMode(uint16_t mode, uint32_t parameter) override;
  void SetPressedButtonAndRefresh(int32_t button) override { orders.push_back({"button", {-1, -1}, {-1, -1}, button}); }
  void OnClickGround(CGameArea*, const CPoint& p) override { orders.push_back({"ground", p}); }
  std::vector<Order> orders;
};

// The installed orders (a process-wide recording object unless another
// was set).
IAreaObjectOrders& AreaObjectOrders();
// Installs an implementation (not owned); null puts the recording one back.
void SetAreaObjectOrders(IAreaObjectOrders* orders);

}  // namespace vortan
