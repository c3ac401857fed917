#ifndef APP_PHYSICS_ROLLINGSOUNDS_H
#define APP_PHYSICS_ROLLINGSOUNDS_H

class RegistrySource;

// The looping sounds of rolling round objects, one per material ("wood_rolling",
// "rock_rolling", "light_rolling"), on track 2 with the frame's loudest
// rolling amount as their volume. Without an audio output nothing plays.
class RollingSounds {
public:
  enum { TRACK = 2 };

  // registry is not owned; null plays nothing.
  explicit RollingSounds(const RegistrySource* registry);

  // amounts by Material (index 1 to 3): above 0 the loop plays at that
  // volume (started when it is not playing), 0 stops it.
  void update(const float amounts[4]);
  // Stops the three loops.
  void stop();
  // Stops the three loops and forgets their voices (a new level).
  void forget();

  int voice(int material) const { return voices_[material - 1]; }

private:
  const RegistrySource* registry_;
  int voices_[3];
};

#endif
