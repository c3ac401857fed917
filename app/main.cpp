/*
 * Passes the game's program and the command line to the framework, whose result becomes the exit
 * code.
 */
#include "GameProgram.h"

int main(int argc, char** argv) { return framework::runMain(gameProgram(), argc, argv); }
