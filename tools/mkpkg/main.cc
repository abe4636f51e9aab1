// mkpkg: the packer for package archives. See commands.h for the verbs.
#include <iostream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "tools/mkpkg/commands.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return RunMkpkg(args, std::cout, std::cerr, StderrIsTerminal());
}
