#ifndef APP_TEST_FIXEDREGISTRY_H
#define APP_TEST_FIXEDREGISTRY_H

#include "res/RegistrySource.h"

namespace apptest {

// A registry source that always answers with one registry.
class FixedRegistry : public RegistrySource {
public:
  explicit FixedRegistry(game::Resources& resources) : resources_(resources) {}
  game::Resources& resources() const override { return resources_; }

private:
  game::Resources& resources_;
};

} // namespace apptest

#endif
