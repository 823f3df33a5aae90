// ombrel-aax-host: loads the AAX bundle as a host does and shows what the module does.
#include <iostream>
#include <string>
#include <vector>

#include "hosts/aax/tool/Commands.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return aaxhost::RunCommandLine(arguments, OMBREL_AAX_BUNDLE, std::cout, std::cerr);
}
