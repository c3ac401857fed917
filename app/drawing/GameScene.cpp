/*
 * Draws a frame by walking the same object table four times, each walk picking its objects by
 * zOrder, mass and the projectile flags. All passes share the context's render state: the camera
 * placement is set once and stays, while turn overwrites angle, matrix and pivot for each object.
 * Static objects with a texture are queued in the masked drawer and come out together at its
 * flush; the others go straight to drawSpriteAt.
 */
#include "drawing/GameScene.h"

#include "drawing/Camera.h"
#include "drawing/MaskedImage.h"
#include "drawing/SceneDrawing.h"
#include "drawing/Trajectories.h"
#include "game/Resources.h"
#include "game/Sprite.h"
#include "gr/Context.h"
#include "gr/RenderState.h"
#include "lua/LuaArguments.h"
#include "particles/ParticleEffects.h"
#include "physics/PhysicsWorld.h"
#include "res/RegistrySource.h"

#include <cmath>

namespace {

const float UNITS = 20.f; // drawing units per world unit
const int FRONT_LAYER = 5;

// A zOrder of 4.9 truncates to 4 and stays behind the front layer, 5.0 is in it.
bool inFront(const RenderObjectData& object) {
  return lua::truncateToInt(object.zOrder) >= FRONT_LAYER;
}

bool withProjectiles(const RenderObjectData& object) {
  return object.isBird || object.inBirdPass;
}

} // namespace

GameScene::GameScene(gr::Context* context, const RegistrySource& registry)
    : context_(context), registry_(registry), masked_(new MaskedImage(context)) {}

GameScene::~GameScene() {}

// Angle and matrix hold the same rotation and must change together. MaskedImage::add reads the
// matrix and the pivot, so turn has to run before it. An angle of pi/2 takes the offset (1, 0) to
// (0, 1), a clockwise quarter turn, as y grows downward on the screen.
void GameScene::turn(const RenderObjectData& object, const game::Sprite& sprite) {
  gr::RenderState& rs = context_->getRenderState();
  const float a = object.renderAngle;
  rs.angle = a;
  rs.m00 = std::cos(a);
  rs.m01 = std::sin(a);
  rs.m10 = -std::sin(a);
  rs.m11 = std::cos(a);
  rs.pivotX = sprite.pivotX();
  rs.pivotY = sprite.pivotY();
}

void GameScene::draw(const PhysicsWorld& world, const Trajectories& trajectories,
                     ParticleEffects* particles, const Camera& camera) {
  using Iterator = PhysicsWorld::Objects::ConstIterator;
  // Asked first: the objects' sprites are the registry's.
  game::Resources& resources = registry_.resources();
  gr::RenderState& rs = context_->getRenderState();
  gr::Context& context = *context_;
  camera.place(rs);

  for (Iterator it(world.objects()); it.next();) {
    RenderObjectData& object = *it.value();
    const game::Sprite* sprite = object.sprite.get();
    // The mass test is the exact opposite of the next pass's, so a back-layer object that is not
    // drawn with the projectiles falls into one of the two.
    if (!sprite || inFront(object) || world.mass(object) != 0.f)
      continue;
    turn(object, *sprite);
    const float x = UNITS * object.renderX, y = UNITS * object.renderY;
    // Masked objects wait for the flush, so the untextured ones of this pass are submitted before
    // them, whatever their order in the table.
    if (gr::Image* texture = object.texture.image())
      masked_->add(*sprite, x, y, texture);
    else
      drawSpriteAt(context, sprite, x, y);
  }
  masked_->flush();

  for (Iterator it(world.objects()); it.next();) {
    RenderObjectData& object = *it.value();
    const game::Sprite* sprite = object.sprite.get();
    if (!sprite || inFront(object) || withProjectiles(object) || world.mass(object) == 0.f)
      continue;
    turn(object, *sprite);
    drawSpriteAt(context, sprite, UNITS * object.renderX, UNITS * object.renderY);
  }

  // The last object's rotation is still in the render state and would turn the trail sprites.
  rs.angle = 0.f;
  rs.m00 = rs.m11 = 1.f;
  rs.m01 = rs.m10 = 0.f;
  drawTrajectories(trajectories, resources);

  for (Iterator it(world.objects()); it.next();) {
    RenderObjectData& object = *it.value();
    const game::Sprite* sprite = object.sprite.get();
    if (!sprite || inFront(object) || !withProjectiles(object))
      continue;
    turn(object, *sprite);
    drawSpriteAt(context, sprite, UNITS * object.renderX, UNITS * object.renderY);
  }

  for (Iterator it(world.objects()); it.next();) {
    RenderObjectData& object = *it.value();
    const game::Sprite* sprite = object.sprite.get();
    if (!sprite || !inFront(object))
      continue;
    turn(object, *sprite);
    if (object.ignoresImmovable) {
      // Halving translation and position while doubling the scale keeps the pivot on its pixel and
      // doubles only the sprite. With topLeftX 100, worldScale 1 and renderX 10, the plain way
      // gives (200 - 100) * 1 = 100 and this one (100 - 50) * 2 = 100.
      rs.translationX = -0.5f * camera.topLeftX;
      rs.translationY = -0.5f * camera.topLeftY;
      rs.scaleX = rs.scaleY = 2.f * camera.worldScale;
      drawSpriteAt(context, sprite, 0.5f * UNITS * object.renderX, 0.5f * UNITS * object.renderY);
      rs.translationX = -camera.topLeftX;
      rs.translationY = -camera.topLeftY;
      rs.scaleX = rs.scaleY = camera.worldScale;
    } else {
      drawSpriteAt(context, sprite, UNITS * object.renderX, UNITS * object.renderY);
    }
  }

  if (particles)
    particles->render(context_, camera);
}

void GameScene::drawTrajectories(const Trajectories& trajectories, game::Resources& resources) {
  static const char* const SHEET = "INGAME_BIRDS_1";
  const game::Sprite* dots[3] = {resources.findSprite(SHEET, "TRAIL_WHITE_1"),
                                 resources.findSprite(SHEET, "TRAIL_WHITE_2"),
                                 resources.findSprite(SHEET, "TRAIL_WHITE_3")};
  const game::Sprite* puff = resources.findSprite(SHEET, "BIRD_SPECIAL");
  for (int t = 0; t < Trajectories::COUNT; ++t) {
    // Points and puffs are passed on without UNITS, so they must already be in drawing units,
    // unlike the objects' positions.
    const lang::Array<math::float2>& points = trajectories.points(t);
    for (int i = 0; i < points.size(); ++i)
      drawSpriteAt(*context_, dots[i % 3], points[i].x, points[i].y);
    const lang::Array<math::float2>& puffs = trajectories.puffs(t);
    for (int i = 0; i < puffs.size(); ++i)
      drawSpriteAt(*context_, puff, puffs[i].x, puffs[i].y);
  }
}
