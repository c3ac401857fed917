/*
 * Gives the framework two callbacks, one filling the configuration and one making the app, in a
 * single record that lives until exit.
 */
#include "GameProgram.h"

#include "GameApp.h"

namespace {

void readConfig(framework::OSInterface* os, framework::AppConfig& config) {
  GameApp::readConfig(os, &config);
}

framework::App* createApp(framework::OSInterface* os, gr::Context* context) {
  return new GameApp(os, context);
}

} // namespace

const framework::Program& gameProgram() {
  static const framework::Program s_program = {&readConfig, &createApp, nullptr};
  return s_program;
}
