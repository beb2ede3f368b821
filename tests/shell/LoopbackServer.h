#pragma once
// A one-thread HTTP server on the loopback interface for the update check's tests: it answers
// every request with one fixed response, or accepts connections and never answers.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TLoopbackServer {
public:
  // An empty response: connections are accepted and left without an answer.
  explicit TLoopbackServer(std::string response);
  ~TLoopbackServer();
  TLoopbackServer(const TLoopbackServer&) = delete;
  TLoopbackServer& operator=(const TLoopbackServer&) = delete;

  std::string Url(const std::string& path) const;
  // The head of every request received so far.
  std::vector<std::string> Requests() const;

private:
  void Serve();

  std::string FResponse;
  int FListen = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  mutable std::mutex FMutex;
  std::vector<std::string> FRequests;
  std::vector<int> FHeld;
  std::thread FThread;
};

// "HTTP/1.1 <status>" with the body and its length.
std::string HttpResponse(int status, const std::string& body);
