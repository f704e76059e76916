#include "app/GameApp.h"

#include <iostream>

namespace gyrel::app {

int Main(int, char**) {
  std::cout << "gyrel\n";
  return 0;
}

}  // namespace gyrel::app
