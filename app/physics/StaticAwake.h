#ifndef APP_PHYSICS_STATICAWAKE_H
#define APP_PHYSICS_STATICAWAKE_H

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <box2d/b2_body.h>

class b2Contact;
class b2Joint;

// The awake state of static bodies, which Box2D 2.4.1 keeps only for the
// others, set and cleared on the events on which Box2D 2.1 set and cleared
// it (2.1's b2Body::SetAwake did not skip static bodies):
//
// - b2Body::b2Body: a body made awake (bodyDef.awake, as the world makes
//   every body) is awake, static ones too.
// - b2Body::SetType: the body is set awake.
// - b2Body::SetAwake: the scripts' setSleeping sets the state.
// - b2Contact::Update: a contact that begins or stops touching wakes both
//   its bodies.
// - b2ContactFactory::Destroy: a contact destroyed while it has manifold
//   points wakes both its bodies. b2World::DestroyBody destroys the body's
//   contacts, the broad phase destroys a pair whose boxes no longer
//   overlap, and 2.4.1's SetType destroys the body's contacts (2.1 left
//   those to the next step's filter, which destroyed a pair of two static
//   bodies there).
// - b2World::DestroyJoint, also called by b2World::DestroyBody: wakes both
//   bodies of the joint.
// - b2World::Solve: every body that an island reaches (through a touching,
//   enabled contact or a joint), static ones too, is set awake; so is every
//   body of a time-of-impact island (b2World::SolveTOI). b2Island::Solve: an
//   island falling asleep puts all its bodies to sleep.
//
// 2.4.1 reports the contact events to the contact listener (EndContact also
// for a contact destroyed while touching, touching being having points);
// the world's other calls that carry events go through this class. The
// islands are read after the step: a static body is awake when a body that
// reaches it is awake, asleep when a body that reached it fell asleep in the
// step (awake before the step and asleep after it: a body woken in the step
// starts its sleep time anew), and otherwise as it was. 2.1 solved the
// islands one by one, so a static body reached by an island that stayed
// awake and by one that fell asleep takes the state of the one solved last.
//
// A static body's user data holds its index in statics_.
class StaticAwake {
public:
  // Whether the body is awake: the state kept here for a static body,
  // Box2D's for the others.
  bool awake(const b2Body& body) const {
    const Static* s = find(body);
    return s ? s->awake : body.IsAwake();
  }

  // A new body.
  void made(b2Body& body);
  // b2Body::SetType.
  void setType(b2Body& body, b2BodyType type);
  // b2Body::SetAwake.
  void setAwake(b2Body& body, bool awake);
  // b2World::DestroyBody and b2World::DestroyJoint.
  void destroyBody(b2Body& body);
  void destroyJoint(b2Joint& joint);

  // From the contact listener: a contact began or stopped touching, or was
  // destroyed while touching.
  void touched(b2Contact& contact);

  // Around b2World::Step.
  void beforeStep();
  void afterStep();

private:
  struct Static {
    b2Body* body;
    bool awake;
  };
  // A static body and a body that reached it in the step.
  struct Reach {
    b2Body* body;
    b2Body* other;
  };
  using Positions = std::unordered_map<const b2Body*, int>;

  const Static* find(const b2Body& body) const {
    if (body.GetType() != b2_staticBody)
      return nullptr;
    // (2.4.1 has no const GetUserData.)
    const uintptr_t i = const_cast<b2Body&>(body).GetUserData().pointer;
    return i < statics_.size() && statics_[i].body == &body ? &statics_[i] : nullptr;
  }
  Static* find(const b2Body& body) {
    return const_cast<Static*>(static_cast<const StaticAwake*>(this)->find(body));
  }
  void wake(b2Body& body);
  void add(b2Body& body);
  void remove(b2Body& body);
  // Where each body is in the world's list goes to positions, once.
  template <class F>
  static bool lastIslandAwake(b2Body& body, F reachedBy, Positions& positions);

  std::vector<Static> statics_;
  std::vector<Reach> reached_;
};

#endif
