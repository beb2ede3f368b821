#include <memory>

#include "ui/Application.h"
#include "support/TestSupport.h"

// The shell's tests run under the program's own application object.
std::unique_ptr<QApplication> MakeTestApplication(int& argc, char** argv) {
  return std::make_unique<TApplication>(argc, argv);
}
