/*
 * Turns two-finger touches into sweep and pinch gestures and wheel steps into a zoom animation.
 * updateMultitouch() runs a state machine once per frame: 0 waits for two fingers, 1 waits for a
 * clear direction, 2 is a sweep, 3 a pinch, and 4 waits until every finger has lifted. Sweeps go
 * to the scripts through a Lua table, while a pinch sets zoom_ directly and the wheel leaves its
 * animation to update().
 */
#include "GameApp.h"

#include "framework/OSInterface.h"
#include "host/GameLua.h"
#include "lua/LuaTable.h"

#include <cmath>

namespace {

float clampZoom(float zoom) {
  return zoom < GameApp::MIN_ZOOM ? GameApp::MIN_ZOOM
                                  : zoom > GameApp::MAX_ZOOM ? GameApp::MAX_ZOOM : zoom;
}

float distance(float x0, float y0, float x1, float y1) {
  float dx = x1 - x0, dy = y1 - y0;
  return std::sqrt(dx * dx + dy * dy);
}

} // namespace

void GameApp::resetGestures() {
  for (int i = 0; i < 4; ++i) {
    sweepAnchor_[i] = -1;
    gestureStart_[i] = 0.f;
  }
  sweepDistance_ = 0;
  sweepTime_ = 0.f;
  sweepSpeed_ = 0.f;
  gestureState_ = 0;
  previousGestureState_ = 0;
  pinchDistance_ = -1.f;
}

void GameApp::setGestureState(int state) {
  previousGestureState_ = gestureState_;
  gestureState_ = state;
}

void GameApp::mouseWheel(int steps) {
  // While two fingers are being followed, the wheel would compete with them for zoom_; state 4
  // does not block it.
  if (gestureState_ >= 1 && gestureState_ <= 3)
    return;
  referenceZoom_ = zoom_;
  float step = zoom_ >= 1.f ? 0.2f : 0.1f;
  if (keys[framework::KEY_SHIFT])
    step *= 0.05f;
  // A step during a running animation adds half a step to the old target and restarts from the
  // current zoom. Example: a step at zoom 1 aims at 1.2 in 0.5 s; another at 0.25 s, with the zoom
  // at 1.175, aims at 1.3 in 0.75 s.
  if (zoomElapsed_ > -1.f && zoom_ > 0.6f && zoom_ < maxZoom_) {
    step *= 0.5f;
    zoomTarget_ = clampZoom(zoomTarget_ + step * static_cast<float>(steps));
    zoomStart_ = zoom_;
    zoomDuration_ = 1.f - zoomElapsed_;
    zoomElapsed_ = 0.f;
  } else {
    zoomTarget_ = clampZoom(zoom_ + step * static_cast<float>(steps));
    zoomStart_ = zoom_;
    zoomElapsed_ = 0.f;
    zoomDuration_ = 0.5f;
  }
  if (scriptHost_) {
    scriptHost_->cursorTable().setBoolean("wheelTriggered", true);
    scriptHost_->cursorTable().setNumber("wheel", static_cast<float>(steps));
  }
}

void GameApp::updateMultitouch(float dt) {
  framework::OSInterface* os = getOS();
  bool fullscreen = os && os->isFullscreen();
  if (!wasFullscreen_ && fullscreen)
    os->captureMouse(false);
  wasFullscreen_ = fullscreen;
  if (!fullscreen) {
    gestureState_ = 0;
    return;
  }
  if (!scriptHost_)
    return;

  const lang::Array<Touch>& touches = getTouches();
  const int n = touches.size();
  lua::LuaTable& sweep = scriptHost_->multitouchSweepTable();
  lua::LuaTable& pinch = scriptHost_->multitouchZoomTable();
  const bool blocked = scriptHost_->table().isTable("selectedBird");
  auto x = [&](int i) { return static_cast<float>(touches[i].x); };
  auto y = [&](int i) { return static_cast<float>(touches[i].y); };
  auto publishSpeed = [&]() {
    // Horizontal distance over time: 120 in 0.2 s gives 600. A time of zero would divide by zero
    // and counts as no speed.
    sweepSpeed_ = sweepTime_ == 0.f ? 0.f : static_cast<float>(sweepDistance_) / sweepTime_;
    sweepTime_ = 0.f;
    sweep.setNumber("sweepSpeed", sweepSpeed_);
    sweepDistance_ = 0;
    sweep.setBoolean("isSweepping", false);
  };

  switch (gestureState_) {
  case 0:
    if (n == 2 && !blocked) {
      gestureStart_[0] = x(0);
      gestureStart_[1] = y(0);
      gestureStart_[2] = x(1);
      gestureStart_[3] = y(1);
      pinchDistance_ = distance(x(0), y(0), x(1), y(1));
      pinchStartZoom_ = zoom_;
      setGestureState(1);
    }
    break;
  case 1: {
    if (n != 2 || blocked) {
      setGestureState(4);
      break;
    }
    float d0 = distance(gestureStart_[0], gestureStart_[1], x(0), y(0));
    float d1 = distance(gestureStart_[2], gestureStart_[3], x(1), y(1));
    // Both fingers must have moved more than 5 before their direction counts, which also keeps the
    // divisors below from being zero.
    if (!(d0 > 5.f && d1 > 5.f))
      break;
    float u0x = (x(0) - gestureStart_[0]) / d0, u0y = (y(0) - gestureStart_[1]) / d0;
    float u1x = (x(1) - gestureStart_[2]) / d1, u1y = (y(1) - gestureStart_[3]) / d1;
    float cosine = u0x * u1x + u0y * u1y;
    // The cosine between the two paths decides: near -1 the fingers move in opposite directions
    // and pinch; near 1 they move together and sweep, provided the path is mostly horizontal. Two
    // fingers moving straight down give 1 but a u0x of 0, so state 1 goes on waiting.
    if (cosine >= -1.f && cosine <= -0.9f) {
      // Measured again, so that the pinch starts at a ratio of 1 and the movement spent on
      // recognition does not count.
      pinchDistance_ = distance(x(0), y(0), x(1), y(1));
      pinch.setNumber("zoomCoolingTime", -1.f);
      setGestureState(3);
    } else if (cosine >= 0.9f && cosine <= 1.f &&
               ((u0x >= 0.9f && u0x <= 1.f) || (u0x >= -1.f && u0x <= -0.9f))) {
      sweepTime_ = 0.f;
      sweepAnchor_[0] = touches[0].x;
      sweepAnchor_[1] = touches[0].y;
      sweepAnchor_[2] = touches[1].x;
      sweepAnchor_[3] = touches[1].y;
      sweepDistance_ = 0;
      setGestureState(2);
    }
    break;
  }
  case 2:
    if (blocked) {
      sweep.setBoolean("isSweepping", false);
      setGestureState(4);
    } else if (n == 0) {
      publishSpeed();
      setGestureState(0);
      pinchDistance_ = -1.f;
    } else if (n == 2) {
      // The anchors move along with each two-finger frame, so this is the first finger's movement
      // since the last one.
      int dx = touches[0].x - sweepAnchor_[0];
      int dy = touches[0].y - sweepAnchor_[1];
      sweep.setNumber("sweepOffsetX", static_cast<float>(dx));
      sweep.setNumber("sweepOffsetY", static_cast<float>(dy));
      sweep.setNumber("sweepCurrentX", x(0));
      sweep.setNumber("sweepCurrentY", y(0));
      sweep.setBoolean("isSweepping", true);
      sweepTime_ += dt;
      sweepDistance_ += dx;
      sweepAnchor_[0] = touches[0].x;
      sweepAnchor_[1] = touches[0].y;
      sweepAnchor_[2] = touches[1].x;
      sweepAnchor_[3] = touches[1].y;
      if (sweepTime_ >= 0.5f) {
        sweepTime_ = 0.f;
        sweepDistance_ = dx;
        sweepSpeed_ = 0.f;
      }
    } else {
      publishSpeed();
      setGestureState(4);
    }
    break;
  case 3:
    if (blocked) {
      setGestureState(4);
    } else if (n == 0) {
      pinchDistance_ = -1.f;
      pinch.setNumber("zoomCoolingTime", 0.f);
      setGestureState(0);
    } else if (n != 2) {
      pinch.setNumber("zoomCoolingTime", 0.f);
      setGestureState(4);
    } else {
      // Fingers 100 apart at the start and 150 now turn a starting zoom of 2 into 3.
      zoom_ = distance(x(0), y(0), x(1), y(1)) / pinchDistance_ * pinchStartZoom_;
    }
    break;
  case 4:
    if (n == 0) {
      previousGestureState_ = 4;
      pinchDistance_ = -1.f;
      gestureState_ = 0;
    }
    break;
  }
}
