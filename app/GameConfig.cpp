/*
 * Keeps the game's one configuration object, created on first use, and empties its strings on
 * request.
 */
#include "GameConfig.h"

#include <initializer_list>

void GameConfig::clearStrings() {
  for (lang::String* s : {&dataPath, &imagePath, &fontPath, &audioPath, &localizationPath,
                          &levelPath, &scriptPath, &deviceModel})
    *s = lang::String();
}

GameConfig& gameConfig() {
  static GameConfig s_config;
  return s_config;
}
