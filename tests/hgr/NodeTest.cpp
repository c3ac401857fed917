// Scene nodes: links, copies, destruction and the hierarchy dump.
#include "hgr/Node.h"
#include "hgr/Visual.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/Ptr.h"
#include "support/LogCapture.h"
#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace hgr;

namespace {

// A node that counts its constructions and destructions.
class CountedNode : public Node {
public:
  CountedNode() { ++made; }
  // If Node(other) throws, this body is never reached and ~CountedNode does not run either, so a
  // failed copy adds to neither count and alive() stays right.
  CountedNode(const CountedNode& other) : Node(other) { ++made; }
  ~CountedNode() override { ++destroyed; }
  Node* clone() const override { return new CountedNode(*this); }
  static inline int made = 0;
  static inline int destroyed = 0;
};

// Counts CountedNode and what derives from it only: plain Node and Visual objects never show up
// here.
int alive() { return CountedNode::made - CountedNode::destroyed; }

// A node whose copies fail.
class FailingNode : public CountedNode {
public:
  // Throws before it constructs anything, so whatever is still alive after a failed copy was made
  // for the nodes copied earlier.
  Node* clone() const override {
    lang::throwException(lang::Exception(lang::Format("No copy of {0}", name())));
  }
};

// The returned pointer holds the only reference at first; once it is gone, the node lives on just
// as long as a parent holds it.
lang::Ptr<Node> named(const char* name) {
  lang::Ptr<Node> n = new CountedNode;
  n->setName(name);
  return n;
}

std::vector<Node*> children(const Node* n) {
  std::vector<Node*> out;
  for (Node* c = n->firstChild(); c; c = c->nextSibling())
    out.push_back(c);
  return out;
}

// The names of a subtree in pre-order with their depth below n, as "A(B,C)".
std::string shape(const Node* n) {
  std::string s = n->name().c_str();
  std::vector<Node*> cs = children(n);
  if (cs.empty())
    return s;
  s += "(";
  for (size_t i = 0; i < cs.size(); ++i)
    s += (i ? "," : "") + shape(cs[i]);
  return s + ")";
}

class NodeTest : public testing::Test {
protected:
  void SetUp() override { CountedNode::made = CountedNode::destroyed = 0; }
  // Runs when the test's own pointers have gone out of scope, so a node still counted here was
  // leaked, or destroyed twice if the count is below zero.
  void TearDown() override { EXPECT_EQ(0, alive()); }
};

} // namespace

TEST_F(NodeTest, DefaultsOfNodesAndVisuals) {
  Node node;
  EXPECT_EQ(1, node.flags());
  EXPECT_EQ(-1, node.id());
  EXPECT_TRUE(node.name().empty());
  EXPECT_EQ(nullptr, node.parent());
  EXPECT_EQ(nullptr, node.firstChild());
  // Twelve floats, four to a row: i % 5 == 0 picks 0, 5 and 10, the diagonal of an identity
  // without translation.
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(i % 5 == 0 ? 1.f : 0.f, node.transform().m[i]);

  lang::Ptr<Visual> visual = new Visual;
  EXPECT_EQ(0x81, visual->flags());
  EXPECT_EQ(-1e10f, visual->boundMin().x);
  EXPECT_EQ(1e10f, visual->boundMax().z);
  EXPECT_EQ(1e10f, visual->boundRadius());
  EXPECT_EQ(nullptr, visual->clone());
}

TEST_F(NodeTest, LinkingGoesToTheFrontAndUnlinkingJoinsTheNeighbours) {
  lang::Ptr<Node> p = named("P"), a = named("A"), b = named("B"), n = named("N");
  b->linkTo(p);
  a->linkTo(p);
  n->linkTo(p);
  EXPECT_EQ("P(N,A,B)", shape(p));
  EXPECT_EQ(nullptr, n->previousSibling());
  EXPECT_EQ(n.get(), a->previousSibling());
  EXPECT_EQ(p.get(), a->parent());

  // a sits between n and b, so both neighbours' links have to change; n is then unlinked as the
  // first child, where the parent's link changes as well.
  a->unlink();
  EXPECT_EQ("P(N,B)", shape(p));
  EXPECT_EQ(b.get(), n->nextSibling());
  EXPECT_EQ(n.get(), b->previousSibling());
  EXPECT_EQ(nullptr, a->parent());
  n->unlink();
  EXPECT_EQ(b.get(), p->firstChild());
  EXPECT_EQ(nullptr, b->previousSibling());

  // Again under the same parent: to the front.
  n->linkTo(p);
  a->linkTo(p);
  // b is still a child of p: the list goes from A,N,B to B,A,N, so linking again moves the node
  // and does not enter it twice.
  b->linkTo(p);
  EXPECT_EQ("P(B,A,N)", shape(p));
  a->unlink();
  a->unlink(); // no parent: nothing happens
  EXPECT_EQ("P(B,N)", shape(p));
}

TEST_F(NodeTest, AChildThatOnlyItsParentHeldGoesWithTheUnlink) {
  lang::Ptr<Node> p = named("P");
  // No pointer of the test owns this node: the parent's reference is the only one, so a must not
  // be used after its unlink.
  Node* a = new CountedNode;
  a->linkTo(p);
  lang::Ptr<Node> kept = named("K");
  kept->linkTo(p);
  EXPECT_EQ(3, alive());
  a->unlink();
  EXPECT_EQ(2, alive());
  kept->unlink();
  EXPECT_EQ(2, alive());
  EXPECT_EQ(nullptr, p->firstChild());

  // A parent let go takes its unheld subtree with it.
  Node* c = new CountedNode;
  c->linkTo(kept);
  (new CountedNode)->linkTo(c);
  kept->linkTo(p);
  EXPECT_EQ(4, alive());
  // p still holds this node, and it holds c and the child of c, so nothing dies until p goes.
  kept.reset();
  EXPECT_EQ(4, alive());
  p.reset();
  EXPECT_EQ(0, alive());
}

TEST_F(NodeTest, LinkingUnderItselfOrADescendantIsRefused) {
  lang::Ptr<Node> r = named("R"), a = named("A"), a1 = named("A1");
  a->linkTo(r);
  a1->linkTo(a);
  const std::string expected = "Node \"R\" cannot be linked under itself or one of its descendants";
  // The check must come before any link is changed: the tree and the null parent below show that a
  // refused call leaves everything as it was.
  EXPECT_EQ(expected, support::thrown<lang::Exception>([&] { r->linkTo(a1); }));
  EXPECT_EQ(expected, support::thrown<lang::Exception>([&] { r->linkTo(r); }));
  EXPECT_EQ("R(A(A1))", shape(r));
  EXPECT_EQ(nullptr, r->parent());
  // A null parent unlinks.
  a1->linkTo(nullptr);
  EXPECT_EQ("R(A)", shape(r));
}

TEST_F(NodeTest, CopiesCloneEachChildInOrderAndSkipNullClones) {
  lang::Ptr<Node> p = named("P"), a = named("A"), a1 = named("A1"), b = named("B");
  b->linkTo(p);
  a->linkTo(p);
  a1->linkTo(a);
  math::float3x4 t;
  t.setIdentity();
  t(1, 3) = 7.f;
  a->setTransform(t);
  a->setId(12);
  lang::Ptr<Visual> plain = new Visual;
  plain->setName("V");
  plain->linkTo(p);

  int before = alive();
  lang::Ptr<Node> copy = p->clone();
  EXPECT_EQ(before + 4, alive());
  EXPECT_EQ("P(A(A1),B)", shape(copy)); // the plain visual gives no copy
  Node* a2 = copy->firstChild();
  EXPECT_NE(a.get(), a2);
  EXPECT_EQ(7.f, a2->transform()(1, 3));
  EXPECT_EQ(12, a2->id());
  EXPECT_EQ(a->flags(), a2->flags());
  EXPECT_EQ(nullptr, copy->parent());
  copy.reset();
  EXPECT_EQ(before, alive());
}

TEST_F(NodeTest, ACopyWhoseChildFailsLeavesNothingBehind) {
  // Children are copied from the last to the first, so the copies of the
  // children after the failing one, and of their subtrees, are made first.
  const struct {
    const char* where; // the failing node's parent, by name
    int before;        // the failing node's place among its siblings
  } table[] = {{"P", 0}, {"P", 1}, {"P", 3}, {"A", 0}, {"A", 1}, {"A1", 0}};
  // Example {"P", 1}: F is linked in front as F,A,B,C, then A is moved before it, giving A,F,B,C.
  // Copying goes from the back, so the copies of C and B exist when F throws and have to be
  // released.
  for (const auto& row : table) {
    SCOPED_TRACE(std::string(row.where) + " " + std::to_string(row.before));
    // P(A(A1(A11), A2), B, C)
    lang::Ptr<Node> p = named("P"), a = named("A"), a1 = named("A1"), a11 = named("A11"),
                    a2 = named("A2"), b = named("B"), c = named("C");
    for (Node* n : {c.get(), b.get(), a.get()})
      n->linkTo(p);
    a2->linkTo(a);
    a1->linkTo(a);
    a11->linkTo(a1);
    std::map<std::string, Node*> byName{{"P", p}, {"A", a}, {"A1", a1}};
    Node* parent = byName[row.where];
    lang::Ptr<Node> failing = new FailingNode;
    failing->setName("F");
    // Linked last after the one it should precede: linkTo puts it in front.
    std::vector<lang::Ptr<Node>> after;
    for (Node* n = parent->firstChild(); n; n = n->nextSibling())
      after.push_back(n);
    failing->linkTo(parent);
    // Runs downwards because each link goes to the front: for 3, C, B and A are moved in turn and
    // end up as A,B,C,F.
    for (int i = row.before - 1; i >= 0; --i)
      after[size_t(i)]->linkTo(parent);
    const std::string source = shape(p);

    const int before = alive();
    EXPECT_EQ("No copy of F", support::thrown<lang::Exception>([&] { p->clone(); }));
    EXPECT_EQ(before, alive());
    EXPECT_EQ(source, shape(p));
    EXPECT_EQ(nullptr, p->parent());
  }
}

TEST_F(NodeTest, PrintHierarchyIndentsByDepthFromTheRoot) {
  lang::Ptr<Node> r = named("R"), a = named("A"), a1 = named("A1"), b = named("B");
  b->linkTo(r);
  a->linkTo(r);
  a1->linkTo(a);
  const std::string rule = "---------------------------------------------------------\n";
  {
    support::LogCapture log;
    r->printHierarchy();
    EXPECT_EQ(rule + "R\n    A\n        A1\n    B\n", log.text());
  }
  {
    support::LogCapture log;
    // The indent counts from the root and not from the node asked: a stands at depth 1 and keeps
    // its four spaces, while its sibling b is left out.
    a->printHierarchy();
    EXPECT_EQ(rule + "    A\n        A1\n", log.text());
  }
  {
    support::LogCapture log;
    a1->printHierarchy();
    EXPECT_EQ(rule + "        A1\n", log.text());
  }

  // Deeper than a fixed 256-byte indent would hold.
  std::vector<lang::Ptr<Node>> chain{named("0")};
  for (int i = 1; i < 100; ++i) {
    chain.push_back(named(std::to_string(i).c_str()));
    chain[i]->linkTo(chain[i - 1]);
  }
  support::LogCapture log;
  chain[99]->printHierarchy();
  // Node 99 lies 99 levels down at four spaces each, which makes 396.
  EXPECT_EQ(rule + std::string(396, ' ') + "99\n", log.text());
}

// Random link, unlink, drop and clone sequences against a model of the
// trees: children in order, parents, and which nodes are still alive.
TEST_F(NodeTest, RandomSequencesAgreeWithAModel) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    // Fixed seeds and plain remainders of the generator repeat the same steps on each run, so a
    // failing seed can be run again.
    std::mt19937 rng(seed);
    // Parents and children are indexes into model, with -1 for no parent; held says whether the
    // test itself has a reference in holds.
    struct Model {
      int parent = -1;
      std::vector<int> children;
      bool held = true;
      bool alive = true;
    };
    std::vector<Model> model;
    std::vector<Node*> nodes;             // valid while alive
    std::map<int, lang::Ptr<Node>> holds; // the test's own references
    auto add = [&] {
      int id = int(model.size());
      lang::Ptr<Node> n = named(std::to_string(id).c_str());
      model.push_back(Model());
      nodes.push_back(n);
      holds[id] = n;
    };
    for (int i = 0; i < 12; ++i)
      add();
    // Counts a node as its own ancestor, since linking a node under itself must be refused too.
    auto isAncestor = [&](int a, int n) {
      for (; n >= 0; n = model[n].parent)
        if (n == a)
          return true;
      return false;
    };
    auto detach = [&](int n) {
      int p = model[n].parent;
      if (p < 0)
        return;
      auto& cs = model[p].children;
      cs.erase(std::find(cs.begin(), cs.end(), n));
      model[n].parent = -1;
    };
    // Death spreads down: a node that nobody holds and no live parent holds goes.
    auto settle = [&] {
      // One pass is not enough: a node dying at index 5 can free its child at index 2, which the
      // loop has already gone by.
      for (bool changed = true; changed;) {
        changed = false;
        for (size_t n = 0; n < model.size(); ++n) {
          Model& m = model[n];
          if (m.alive && !m.held && (m.parent < 0 || !model[m.parent].alive)) {
            m.alive = false;
            detach(int(n));
            // Walks a copy, as detach erases from m.children. Children that the test holds live on
            // as roots, the others die in a later turn of the loops.
            for (int c : std::vector<int>(m.children))
              detach(c);
            changed = true;
          }
        }
      }
    };
    // The assertions leave only this lambda, which is why the caller asks HasFatalFailure
    // afterwards. Dead nodes are skipped because their pointers no longer point to anything.
    auto check = [&] {
      int living = 0;
      for (size_t n = 0; n < model.size(); ++n) {
        if (!model[n].alive)
          continue;
        ++living;
        Node* node = nodes[n];
        ASSERT_EQ(model[n].parent < 0 ? nullptr : nodes[model[n].parent], node->parent());
        std::vector<Node*> cs = children(node);
        ASSERT_EQ(model[n].children.size(), cs.size());
        for (size_t i = 0; i < cs.size(); ++i) {
          ASSERT_EQ(nodes[model[n].children[i]], cs[i]);
          ASSERT_EQ(i ? cs[i - 1] : nullptr, cs[i]->previousSibling());
        }
      }
      ASSERT_EQ(living, alive());
    };

    for (int step = 0; step < 400; ++step) {
      std::vector<int> living;
      for (size_t n = 0; n < model.size(); ++n)
        if (model[n].alive)
          living.push_back(int(n));
      if (living.size() < 4) {
        add();
        continue;
      }
      int a = living[rng() % living.size()];
      int b = living[rng() % living.size()];
      switch (rng() % 6) {
      case 0:
      case 1:
        if (isAncestor(a, b)) {
          EXPECT_NE("", support::thrown<lang::Exception>([&] { nodes[a]->linkTo(nodes[b]); }));
        } else {
          // a may be held by its old parent alone, so the move must not drop it on the way; the
          // model keeps it alive throughout.
          nodes[a]->linkTo(nodes[b]);
          detach(a);
          model[a].parent = b;
          model[b].children.insert(model[b].children.begin(), a);
        }
        break;
      case 2:
        // May destroy a when only its parent held it; settle then marks it dead, and nodes[a] is
        // not read again.
        nodes[a]->unlink();
        detach(a);
        break;
      case 3:
        holds.erase(a);
        model[a].held = false;
        break;
      case 4: {
        if (!model[a].held) {
          holds[a] = nodes[a];
          model[a].held = true;
        }
        break;
      }
      case 5: {
        int before = alive();
        std::string expected = shape(nodes[a]);
        lang::Ptr<Node> copy = nodes[a]->clone();
        EXPECT_EQ(expected, shape(copy));
        copy.reset();
        EXPECT_EQ(before, alive());
        break;
      }
      }
      settle();
      check();
      if (HasFatalFailure())
        return;
    }
    holds.clear();
    EXPECT_EQ(0, alive());
  }
}
