#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

TLoopbackServer::TLoopbackServer(std::string response) : FResponse(std::move(response)) {
  FListen = socket(AF_INET, SOCK_STREAM, 0);
  if (FListen < 0) throw std::runtime_error("no socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (bind(FListen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(FListen, 8) != 0)
    throw std::runtime_error("no loopback port");
  socklen_t length = sizeof(address);
  getsockname(FListen, reinterpret_cast<sockaddr*>(&address), &length);
  FPort = ntohs(address.sin_port);
  FThread = std::thread([this] { Serve(); });
}

TLoopbackServer::~TLoopbackServer() {
  FStop = true;
  FThread.join();
  for (int fd : FHeld) close(fd);
  close(FListen);
}

std::string TLoopbackServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(FPort) + path;
}

std::vector<std::string> TLoopbackServer::Requests() const {
  std::lock_guard<std::mutex> lock(FMutex);
  return FRequests;
}

void TLoopbackServer::Serve() {
  while (!FStop) {
    pollfd p{FListen, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    const int client = accept(FListen, nullptr, nullptr);
    if (client < 0) continue;
    std::string head;
    char buffer[1024];
    while (head.find("\r\n\r\n") == std::string::npos && !FStop) {
      pollfd c{client, POLLIN, 0};
      if (poll(&c, 1, 20) <= 0) continue;
      const ssize_t got = recv(client, buffer, sizeof(buffer), 0);
      if (got <= 0) break;
      head.append(buffer, static_cast<size_t>(got));
    }
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FRequests.push_back(head);
    }
    if (FResponse.empty()) {
      FHeld.push_back(client);  // accepted, never answered
      continue;
    }
    send(client, FResponse.data(), FResponse.size(), MSG_NOSIGNAL);
    close(client);
  }
}

std::string HttpResponse(int status, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Not Found") +
         "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}
