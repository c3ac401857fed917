/*
 * Holds the one process-wide configuration, built with defaults on first use and overwritten in
 * place, so references from appConfig() stay valid.
 */
#include "framework/AppConfig.h"

namespace framework {

AppConfig::AppConfig()
    : width(0), height(0), fullscreen(true), showCursor(true), captureMouse(false), iconId(0),
      orientation(0), framerate(60) {}

AppConfig& appConfig() {
  static AppConfig s_config;
  return s_config;
}

AppConfig& setConfig(const AppConfig& record) {
  AppConfig& config = appConfig();
  config = record;
  return config;
}

} // namespace framework
