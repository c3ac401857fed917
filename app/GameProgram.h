#ifndef APP_GAMEPROGRAM_H
#define APP_GAMEPROGRAM_H

#include "framework/win32/WinMain.h"

// The game as the entry runs it: GameApp::readConfig, GameApp and the
// OpenGL 1 context.
const framework::Program& gameProgram();

#endif
