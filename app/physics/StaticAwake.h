#ifndef APP_PHYSICS_STATICAWAKE_H
#define APP_PHYSICS_STATICAWAKE_H

#include <vector>

class b2Body;
class b2Contact;
struct RenderObjectData;

// The awake state of static bodies, which Box2D keeps only for the others.
// A static body is awake when made, when made static, when a contact with it
// begins or stops touching, when a joint to it is destroyed and when the
// scripts wake it. A step reaches it when an awake body touches it or is
// joined to it (Box2D's islands); after the step it is awake while any body
// touching or joined to it is awake, and asleep once the bodies that reached
// it have all fallen asleep with their islands. A step that reaches it not
// at all leaves it as it was. So a ground stays awake while anything on it
// moves, as in Box2D 2.1, where every body that an island reached, static
// ones too, was set awake at every step.
class StaticAwake {
public:
  // Whether the object's body is awake: the state kept here for a static
  // body, Box2D's for the others.
  static bool awake(const RenderObjectData& object);
  // Sets a static object's state; nothing for other bodies.
  static void set(RenderObjectData& object, bool awake);
  static void wake(b2Body& body);

  // A contact began or stopped touching (during a step): its static end
  // wakes and counts as reached by the other end.
  void touched(b2Contact& contact);

  // Around b2World::Step; statics are the world's static objects.
  void beforeStep(const std::vector<RenderObjectData*>& statics);
  void afterStep();

private:
  void remember(b2Body& body, b2Body& other);

  // A static body and a body that reached it in the step.
  struct Reach {
    b2Body* body;
    b2Body* other;
  };
  std::vector<Reach> reached_;
};

#endif
