#ifndef APP_RES_REGISTRYSOURCE_H
#define APP_RES_REGISTRYSOURCE_H

namespace game {
class Resources;
}

// Where a part of the game reaches the resource registry, every time it
// needs it (links to sheets and sprites made from it are followed only
// after asking). The script host answers: with a script error once the
// application has released the registry.
class RegistrySource {
public:
  virtual game::Resources& resources() const = 0;

protected:
  ~RegistrySource() {}
};

// The registry of a source, or null without one.
inline game::Resources* resourcesOf(const RegistrySource* registry) {
  return registry ? &registry->resources() : nullptr;
}

#endif
