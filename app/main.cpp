// gyrel: the game. See app/GameApp.h for the command line and the run.
#include "app/GameApp.h"

int main(int argc, char** argv) { return gyrel::app::Main(argc, argv); }
