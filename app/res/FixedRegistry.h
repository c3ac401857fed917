#ifndef APP_RES_FIXEDREGISTRY_H
#define APP_RES_FIXEDREGISTRY_H

#include "res/RegistrySource.h"

// A registry source that always answers with one registry, for programs
// that hold the registry themselves (tests, benchmarks).
class FixedRegistry : public RegistrySource {
public:
  explicit FixedRegistry(game::Resources& resources) : resources_(resources) {}
  game::Resources& resources() const override { return resources_; }

private:
  game::Resources& resources_;
};

#endif
