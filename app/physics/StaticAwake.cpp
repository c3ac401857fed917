#include "physics/StaticAwake.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

#include <box2d/box2d.h>

namespace {

bool isStatic(const b2Body& body) { return body.GetType() == b2_staticBody; }

// Whether f holds for a body, not static, that touches body or is joined to
// it. After the step only enabled contacts count: those are what an island
// reached body through (b2World::Solve).
template <class F>
bool anyNeighbour(b2Body& body, bool enabledOnly, F f) {
  for (b2ContactEdge* e = body.GetContactList(); e; e = e->next) {
    const b2Contact& c = *e->contact;
    if (c.IsTouching() && (!enabledOnly || c.IsEnabled()) && !isStatic(*e->other) && f(*e->other))
      return true;
  }
  for (b2JointEdge* e = body.GetJointList(); e; e = e->next)
    if (!isStatic(*e->other) && f(*e->other))
      return true;
  return false;
}

} // namespace

void StaticAwake::add(b2Body& body) {
  body.GetUserData().pointer = statics_.size();
  statics_.push_back(Static{&body, true});
}

void StaticAwake::remove(b2Body& body) {
  Static* s = find(body);
  if (!s)
    return;
  *s = statics_.back();
  s->body->GetUserData().pointer = static_cast<uintptr_t>(s - statics_.data());
  statics_.pop_back();
}

void StaticAwake::wake(b2Body& body) {
  if (Static* s = find(body))
    s->awake = true;
}

// b2Body::b2Body: the world makes every body awake.
void StaticAwake::made(b2Body& body) {
  if (isStatic(body))
    add(body);
}

// b2Body::SetType: the body is set awake. 2.4.1 destroys the body's contacts
// here (touched() for those with points), so a static body is listed before.
void StaticAwake::setType(b2Body& body, b2BodyType type) {
  if (body.GetType() == type)
    return;
  if (type == b2_staticBody)
    add(body);
  else
    remove(body);
  body.SetType(type);
}

// b2Body::SetAwake.
void StaticAwake::setAwake(b2Body& body, bool awake) {
  body.SetAwake(awake);
  if (Static* s = find(body))
    s->awake = awake;
}

// b2World::DestroyBody: each joint goes through b2World::DestroyJoint, which
// wakes both its bodies, and each contact through b2ContactFactory::Destroy
// (touched()).
void StaticAwake::destroyBody(b2Body& body) {
  for (b2JointEdge* e = body.GetJointList(); e; e = e->next)
    wake(*e->other);
  remove(body);
  body.GetWorld()->DestroyBody(&body);
}

// b2World::DestroyJoint: both bodies are set awake.
void StaticAwake::destroyJoint(b2Joint& joint) {
  wake(*joint.GetBodyA());
  wake(*joint.GetBodyB());
  joint.GetBodyA()->GetWorld()->DestroyJoint(&joint);
}

// b2Contact::Update (touching begins or ends) and b2ContactFactory::Destroy
// (a contact with points): both bodies are set awake. In a step (the world
// is locked), a static body counts as reached by the other body, whose
// island may yet fall asleep in the step with it.
void StaticAwake::touched(b2Contact& contact) {
  b2Body& a = *contact.GetFixtureA()->GetBody();
  b2Body& b = *contact.GetFixtureB()->GetBody();
  for (b2Body* body : {&a, &b}) {
    b2Body& other = body == &a ? b : a;
    if (isStatic(*body)) {
      wake(*body);
      if (!isStatic(other) && body->GetWorld()->IsLocked())
        reached_.push_back(Reach{body, &other});
    }
  }
}

// The bodies awake before the step that reach a static body: those asleep
// after it fell asleep with their islands in the step.
void StaticAwake::beforeStep() {
  reached_.clear();
  for (const Static& s : statics_) {
    b2Body& body = *s.body;
    anyNeighbour(body, false, [&](b2Body& other) {
      if (other.IsAwake())
        reached_.push_back(Reach{&body, &other});
      return false;
    });
  }
}

// b2World::Solve and b2Island::Solve, read from the islands after the step:
// each static body awake with the awake bodies that reach it, asleep when
// the bodies that reached it are now asleep (their islands fell asleep with
// the static body in them), otherwise as it was. Reached by both, it takes
// the state of the island solved last.
void StaticAwake::afterStep() {
  auto reachOrder = [](const Reach& x, const Reach& y) {
    return std::less<b2Body*>()(x.body, y.body);
  };
  std::sort(reached_.begin(), reached_.end(), reachOrder);
  Positions positions;
  for (Static& s : statics_) {
    b2Body& body = *s.body;
    const auto range =
        std::equal_range(reached_.begin(), reached_.end(), Reach{&body, nullptr}, reachOrder);
    auto reachedBy = [&](b2Body& other) {
      return std::any_of(range.first, range.second, [&](const Reach& r) { return r.other == &other; });
    };
    bool awake = false, asleep = false;
    anyNeighbour(body, true, [&](b2Body& other) {
      if (other.IsAwake())
        awake = true;
      else if (!asleep && range.first != range.second && reachedBy(other))
        asleep = true;
      return awake && asleep;
    });
    if (awake && asleep)
      s.awake = lastIslandAwake(body, reachedBy, positions);
    else if (awake || asleep)
      s.awake = awake;
  }
  reached_.clear();
}

// b2World::Solve takes as the seed of each island the first awake body of
// the world's list that no island holds yet, so the islands are solved in
// the order of their first bodies in the list: of those that reached body,
// the state of the one whose first body comes last. (The seed of an island
// that stayed awake is taken as its first body, also when that one only
// joined it in the step.)
template <class F>
bool StaticAwake::lastIslandAwake(b2Body& body, F reachedBy, Positions& positions) {
  if (positions.empty()) {
    int i = 0;
    for (b2Body* b = body.GetWorld()->GetBodyList(); b; b = b->GetNext())
      positions[b] = i++;
  }
  std::unordered_set<b2Body*> seen;
  std::vector<b2Body*> stack;
  int last = -1;
  bool awake = true;
  anyNeighbour(body, true, [&](b2Body& other) {
    if (!(other.IsAwake() || reachedBy(other)) || !seen.insert(&other).second)
      return false;
    // The island: the bodies, not static, that touch or are joined to
    // other, and so on.
    int first = positions[&other];
    stack.push_back(&other);
    while (!stack.empty()) {
      b2Body& b = *stack.back();
      stack.pop_back();
      first = std::min(first, positions[&b]);
      anyNeighbour(b, true, [&](b2Body& next) {
        if (seen.insert(&next).second)
          stack.push_back(&next);
        return false;
      });
    }
    if (first > last) {
      last = first;
      awake = other.IsAwake();
    }
    return false;
  });
  return awake;
}
