#ifndef HGR_NODE_H
#define HGR_NODE_H

#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "math/float3x4.h"

#include <cstdint>

namespace hgr {

// A node of the scene tree: a transform, a name and links to its parent, its
// first child and its two neighbouring siblings. A parent holds its first
// child and each child its next sibling; the links up and back hold nothing,
// so a linked node lives while its parent does. Main thread only.
class Node : public lang::Object {
public:
  // Bits 4 to 8 of flags: the node's class number.
  enum { CLASS_MASK = 0x1F0, CLASS_NODE = 0, CLASS_VISUAL = 8, CLASS_PARTICLESYSTEM = 9 };

  // Identity transform, flags 1, id -1, no links, no name.
  Node();
  // Copies transform, flags, id and name, and each child through its own
  // clone, in the same order; the copy is not linked. A child that gives no
  // copy is left out; when a clone throws, the children copied so far are
  // destroyed and the exception leaves.
  Node(const Node& other);
  // Unlinks this node, then every child (each is destroyed unless held elsewhere).
  ~Node() override;

  // A copy of this node and its subtree, with no reference taken.
  virtual Node* clone() const;
  // Writes the subtree in pre-order to the debug output, one name a line,
  // indented by 4 blanks per ancestor (counted up to the root of the tree).
  virtual void printHierarchy();

  // Makes this node the first child of parent (a null parent: unlink). A
  // parent that is this node or one of its descendants throws lang::Exception.
  void linkTo(Node* parent);
  // Takes this node out of its parent's child list; nothing without a parent.
  // A node that only its parent held is destroyed here.
  void unlink();

  Node* parent() const { return parent_; }
  Node* firstChild() const { return firstChild_; }
  Node* nextSibling() const { return nextSibling_; }
  Node* previousSibling() const { return previousSibling_; }
  const lang::String& name() const { return name_; }
  void setName(const lang::String& name) { name_ = name; }
  const math::float3x4& transform() const { return transform_; }
  void setTransform(const math::float3x4& transform) { transform_ = transform; }
  uint16_t flags() const { return flags_; }
  int16_t id() const { return id_; }
  void setId(int16_t id) { id_ = id; }

protected:
  // Replaces the class number in flags by number.
  void setClassNumber(int number);
  // Sets bit 0 of flags.
  void markNode() { flags_ |= 1; }

private:
  // Takes the node out of its parent's list without a reference of its own,
  // as the destructor needs.
  void detach();

  math::float3x4 transform_;
  uint16_t flags_;
  int16_t id_;
  Node* parent_;
  lang::Ptr<Node> firstChild_;
  lang::Ptr<Node> nextSibling_;
  Node* previousSibling_;
  lang::String name_;
  uint32_t words_[2];

  Node& operator=(const Node&) = delete;
};

} // namespace hgr

#endif
