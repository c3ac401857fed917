#include "physics/StaticAwake.h"

#include <algorithm>
#include <functional>

#include <box2d/box2d.h>

#include "physics/ContactHandler.h"
#include "physics/RenderObjectData.h"

namespace {

RenderObjectData* objectOf(b2Body& body) {
  b2Fixture* fixture = body.GetFixtureList();
  return fixture ? ContactHandler::objectOf(fixture) : nullptr;
}

bool isStatic(const b2Body& body) { return body.GetType() == b2_staticBody; }

// Whether f holds for a body, not static, that touches body or is joined to
// it: what an island reaches body through.
template <class F>
bool anyNeighbour(b2Body& body, F f) {
  for (b2ContactEdge* e = body.GetContactList(); e; e = e->next)
    if (e->contact->IsTouching() && !isStatic(*e->other) && f(*e->other))
      return true;
  for (b2JointEdge* e = body.GetJointList(); e; e = e->next)
    if (!isStatic(*e->other) && f(*e->other))
      return true;
  return false;
}

bool isAwake(const b2Body& body) { return body.IsAwake(); }

} // namespace

bool StaticAwake::awake(const RenderObjectData& object) {
  return isStatic(*object.body) ? object.staticAwake : object.body->IsAwake();
}

void StaticAwake::set(RenderObjectData& object, bool awake) {
  if (isStatic(*object.body))
    object.staticAwake = awake;
}

void StaticAwake::wake(b2Body& body) {
  if (RenderObjectData* object = objectOf(body))
    set(*object, true);
}

void StaticAwake::remember(b2Body& body, b2Body& other) { reached_.push_back(Reach{&body, &other}); }

void StaticAwake::touched(b2Contact& contact) {
  b2Body& a = *contact.GetFixtureA()->GetBody();
  b2Body& b = *contact.GetFixtureB()->GetBody();
  for (b2Body* body : {&a, &b}) {
    b2Body& other = body == &a ? b : a;
    if (isStatic(*body)) {
      wake(*body);
      if (!isStatic(other))
        remember(*body, other);
    }
  }
}

void StaticAwake::beforeStep(const std::vector<RenderObjectData*>& statics) {
  reached_.clear();
  for (RenderObjectData* object : statics) {
    b2Body* body = object->body;
    anyNeighbour(*body, [&](b2Body& other) {
      if (other.IsAwake())
        remember(*body, other);
      return false;
    });
  }
}

// Each static body reached: awake with any awake neighbour; asleep when a
// neighbour that reached it is now asleep (its island fell asleep with the
// static body in it); otherwise (those that reached it have left) as it was.
void StaticAwake::afterStep() {
  std::sort(reached_.begin(), reached_.end(),
            [](const Reach& x, const Reach& y) { return std::less<b2Body*>()(x.body, y.body); });
  for (auto first = reached_.begin(); first != reached_.end();) {
    b2Body& body = *first->body;
    auto last = std::find_if(first, reached_.end(), [&](const Reach& r) { return r.body != &body; });
    RenderObjectData* object = objectOf(body);
    if (object) {
      if (anyNeighbour(body, isAwake))
        set(*object, true);
      else if (anyNeighbour(body, [&](b2Body& other) {
                 return std::any_of(first, last, [&](const Reach& r) { return r.other == &other; });
               }))
        set(*object, false);
    }
    first = last;
  }
  reached_.clear();
}
