#include "hgr/Node.h"

#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/Format.h"

#include <string>

namespace hgr {

Node::Node() : flags_(1), id_(-1), parent_(nullptr), previousSibling_(nullptr), words_{0, 0} {
  transform_.setIdentity();
}

Node::Node(const Node& other)
    : lang::Object(), transform_(other.transform_), flags_(other.flags_), id_(other.id_),
      parent_(nullptr), previousSibling_(nullptr), name_(other.name_), words_{0, 0} {
  // From the last child back to the first: each copy goes to the front.
  Node* child = other.firstChild_;
  while (child && child->nextSibling_)
    child = child->nextSibling_;
  try {
    for (; child; child = child->previousSibling_) {
      lang::Ptr<Node> copy = child->clone();
      if (copy)
        copy->linkTo(this);
    }
  } catch (...) {
    // No destructor runs for a copy that fails: the copies linked so far
    // go here, with their subtrees.
    while (firstChild_)
      firstChild_->unlink();
    throw;
  }
}

Node::~Node() {
  // No reference is taken here: the count has already reached 0.
  detach();
  while (firstChild_)
    firstChild_->unlink();
}

Node* Node::clone() const { return new Node(*this); }

void Node::setClassNumber(int number) {
  flags_ = static_cast<uint16_t>((flags_ & 0xFE0F) + (number << 4));
}

void Node::detach() {
  if (!parent_)
    return;
  lang::Ptr<Node> next = nextSibling_;
  if (parent_->firstChild_ == this) {
    if (next)
      next->previousSibling_ = nullptr;
    parent_->firstChild_ = next; // may let go of this node's last link
  } else {
    if (next)
      next->previousSibling_ = previousSibling_;
    previousSibling_->nextSibling_ = next;
  }
  parent_ = nullptr;
  nextSibling_ = nullptr;
  previousSibling_ = nullptr;
}

void Node::unlink() {
  if (!parent_)
    return;
  lang::Ptr<Node> hold(this);
  detach();
}

void Node::linkTo(Node* parent) {
  if (!parent) {
    unlink();
    return;
  }
  for (Node* n = parent; n; n = n->parent_)
    if (n == this)
      lang::throwException(lang::Exception(lang::Format(
          "Node \"{0}\" cannot be linked under itself or one of its descendants", name_)));
  lang::Ptr<Node> hold(this);
  unlink();
  nextSibling_ = parent->firstChild_;
  if (nextSibling_)
    nextSibling_->previousSibling_ = this;
  parent_ = parent;
  parent->firstChild_ = this;
}

void Node::printHierarchy() {
  debugPrint("---------------------------------------------------------\n");
  Node* node = this;
  while (node) {
    int depth = 0;
    for (Node* p = node->parent_; p; p = p->parent_)
      ++depth;
    std::string indent(static_cast<size_t>(depth) * 4, ' ');
    debugPrint("%s%s\n", indent.c_str(), node->name_.c_str());

    if (node->firstChild_) {
      node = node->firstChild_;
      continue;
    }
    // Climb to the first ancestor below the start node that has a next sibling.
    while (node && node != this && !node->nextSibling_)
      node = node->parent_;
    node = (node && node != this) ? node->nextSibling_.get() : nullptr;
  }
}

} // namespace hgr
