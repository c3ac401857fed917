/*
 * Passes the demo's program to the framework and returns runMain's result.
 */
#include "DemoApp.h"

int main(int argc, char** argv) { return framework::runMain(demo::program(), argc, argv); }
