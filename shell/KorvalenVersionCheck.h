#pragma once
// The update check as the user runs it from the about box: asks the maker's server for the
// newest version and says what it found ("Version Info" with a download link, "Version up to
// date." or "Could not connect to version information.").
#include <string>

#include "foundation/FileVersion.h"
#include "foundation/SimpleString.h"
#include "ui/ProgramVersion.h"

class TKorvalenVersionCheck {
public:
  TKorvalenVersionCheck();
  void Run();

  // The version file's address; "klinks.txt" in the current folder may name another at Run.
  TSimpleString Address;
  long ConnectTimeoutMs = 5000;
  long TotalTimeoutMs = 15000;
};
