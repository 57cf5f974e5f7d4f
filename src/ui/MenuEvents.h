// The program's own event types: the exit request, the logic tick and the touch layer's gestures.
#pragma once

#include <cstdint>

union SDL_Event;

namespace vortan::ui {

// A Linux desktop has no touch layer to post keyboard-height, pinch and tap
// events, and SDL uses 0x107 for its locale change; so these are event
// types of the program's own, taken from one SDL_RegisterEvents reservation
// that also holds the exit request and the logic tick at the first user
// event numbers.
enum UiEventKind : uint32_t {
  kEventExit = 0x8001,
  kEventLogicTick = 0x8002,
  kEventKeyboardHeight = 0x8003,
  kEventPinch = 0x8004,
  kEventTap = 0x8005,
  kEventDoubleTap = 0x8006,
  kEventSecondaryTap = 0x8007,
  kEventPan = 0x8008,
  kEventPanInertia = 0x8009,
};
inline constexpr int32_t kReservedEventCount = 10;  // 0x8000 to 0x8009

// Reserves the types once (the first reservation starts at SDL_USEREVENT);
// false when SDL handed out another range, which the program then cannot
// tell from another library's events.
bool ReserveMenuEventTypes();

// Field layout of the gestures: the height (window pixels) of a keyboard
// event at byte 16; a pinch's float amount at byte 28; a tap's float window
// position at bytes 16 and 20; a pan's float motion (window pixels, per
// event; for a pan with inertia, per second) at bytes 24 and 28.
SDL_Event MakeKeyboardHeightEvent(int32_t height);
SDL_Event MakePinchEvent(float amount);
SDL_Event MakeTapEvent(uint32_t kind, float x, float y);
SDL_Event MakePanEvent(uint32_t kind, float dx, float dy);
void SetPanMotion(SDL_Event& e, float dx, float dy);
int32_t KeyboardHeightOf(const SDL_Event& e);
float PinchAmountOf(const SDL_Event& e);
float TapXOf(const SDL_Event& e);
float TapYOf(const SDL_Event& e);
float PanXOf(const SDL_Event& e);
float PanYOf(const SDL_Event& e);
inline bool IsGesture(uint32_t type) { return type >= kEventTap && type <= kEventSecondaryTap; }

}  // namespace vortan::ui
