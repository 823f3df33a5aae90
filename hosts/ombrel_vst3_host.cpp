// ombrel-vst3-host: loads the OmbrelV2nogpu VST3 bundle as a host does and lists,
// renders, saves, loads and measures it from the command line.
#include <iostream>
#include <string>
#include <vector>

#include "hosts/tool/Commands.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return vst3host::tool::Run(args, std::cout, std::cerr);
}
