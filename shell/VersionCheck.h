#pragma once
// Asks a web server for the newest released version of the program: one HTTP GET of a small
// text file whose first line is the version ("a.b.c.d") and whose second line is the download
// address. No widgets here; the interactive check around it lives in TKorvalenVersionCheck.
#include <cstddef>
#include <functional>
#include <string>

#include "foundation/FileVersion.h"
#include "foundation/SimpleString.h"

class TVersionCheck {
public:
  enum TResult { NewerAvailable = 0, UpToDate = 1, Failure = 2 };

  explicit TVersionCheck(const TSimpleString& address);

  // Requests the version file and compares its version with `current`: NewerAvailable,
  // UpToDate or Failure. Afterwards LatestVersion and DownloadAddress hold what the reply said.
  int Fetch(const TFileVersion& current);
  // Splits a reply into the latest version and the download address; false when it is not a
  // version file.
  bool ParseReply(const std::string& reply);

  const TFileVersion& LatestVersion() const { return FLatestVersion; }
  const TSimpleString& DownloadAddress() const { return FDownloadAddress; }

  // A server that never answers must not hold the program: the connection and the whole request
  // give up after these many milliseconds.
  long ConnectTimeoutMs = 5000;
  long TotalTimeoutMs = 15000;
  // A version file is a few dozen bytes; a longer reply is not one and is not read further.
  static constexpr size_t MaxReplyBytes = 64 * 1024;
  // Called every few dozen milliseconds while the request waits for the server, so that the
  // caller can keep its windows painted.
  std::function<void()> Waiting;

private:
  bool Download(std::string& reply) const;

  TSimpleString FAddress;
  TFileVersion FLatestVersion;
  TSimpleString FDownloadAddress;
};
