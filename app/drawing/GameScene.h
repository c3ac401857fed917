#ifndef APP_DRAWING_GAMESCENE_H
#define APP_DRAWING_GAMESCENE_H

#include "lang/Ptr.h"

class MaskedImage;
class RegistrySource;
class ParticleEffects;
class PhysicsWorld;
class Trajectories;
struct Camera;
struct RenderObjectData;
namespace game {
class Resources;
class Sprite;
} // namespace game
namespace gr {
class Context;
}

// The game scene of a frame under the camera: every object with a sprite,
// the trajectories of the last two shots and the particles, through the
// context's render state. Objects are drawn in passes, each walking the
// object table in its own order, with the object's angle and its sprite's
// pivot as the centre of rotation, its pivot at 20 x its drawn position:
//   1. static objects (mass 0) below the front layer (zOrder truncated
//      below 5); those with a texture through the masked-image drawer,
//      which is flushed after the pass, so they lie behind all that follows;
//   2. moving objects below the front layer that are neither projectiles
//      nor drawn with them (inBirdPass), as plain sprites;
//   3. without rotation, trajectory by trajectory (0 to 5): its dots, with
//      "TRAIL_WHITE_1", "_2", "_3", "_1" ... of sheet "INGAME_BIRDS_1", then
//      its puffs with "BIRD_SPECIAL" (a missing sprite draws nothing);
//   4. projectiles and objects drawn with them below the front layer;
//   5. the front layer, of any kind; one that ignores immovable objects
//      twice its size at the same place (half the camera's offset, twice
//      its scale; the camera placement follows again);
//   6. the particles.
// The render state is left as the last of these set it. Main thread only.
class GameScene {
public:
  // The masked-image drawer is made on the context (what its constructor
  // throws, see MaskedImage). Neither is owned; both must outlive the scene.
  GameScene(gr::Context* context, const RegistrySource& registry);
  ~GameScene();
  GameScene(const GameScene&) = delete;
  GameScene& operator=(const GameScene&) = delete;

  // particles may be null: none drawn.
  void draw(const PhysicsWorld& world, const Trajectories& trajectories,
            ParticleEffects* particles, const Camera& camera);

  MaskedImage& maskedImage() { return *masked_; }

private:
  // The object's angle and its sprite's pivot into the render state.
  void turn(const RenderObjectData& object, const game::Sprite& sprite);
  void drawTrajectories(const Trajectories& trajectories, game::Resources& resources);

  gr::Context* context_;
  const RegistrySource& registry_;
  lang::Ptr<MaskedImage> masked_;
};

#endif
