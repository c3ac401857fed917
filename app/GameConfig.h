#ifndef APP_GAMECONFIG_H
#define APP_GAMECONFIG_H

#include "lang/String.h"

// What the configuration script gives the game beyond the window record:
// the data paths, the device model and the edition flags. The application
// copies them into Lua while it starts and then empties the strings.
struct GameConfig {
  lang::String dataPath; // the OS interface's base path + "datapath"
  lang::String imagePath;
  lang::String fontPath;
  lang::String audioPath;
  lang::String localizationPath;
  lang::String levelPath;
  lang::String scriptPath;
  lang::String deviceModel;
  bool isLiteVersion = false;
  bool isBetaVersion = false;

  // Empties the eight strings.
  void clearStrings();
};

// The one configuration of the game.
GameConfig& gameConfig();

#endif
