/*
 * Runs a one-thread HTTP responder on a port picked by the system, so tests can run without a
 * fixed port. Serve takes connections one at a time: it reads the request, stores it, copies the
 * current answer, waits out the delay and replies. The test's thread shares the answer, the stored
 * requests and the stop flag with it under one mutex, while the count of answers is atomic.
 */
#pragma once
// A small HTTP server on 127.0.0.1 for the service tests: answers every
// request with one set answer (optionally after holding it back) and keeps
// the requests it received.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gyrel::test {

class LocalHttpServer {
 public:
  struct Answer {
    int status = 200;
    std::string body;
    /// Held back this long before answering (a slow server).
    std::chrono::milliseconds delay{0};
  };

  explicit LocalHttpServer(Answer answer) : _answer(std::move(answer)) {
    _fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    bind(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(_fd, 8);
    socklen_t len = sizeof addr;
    getsockname(_fd, reinterpret_cast<sockaddr*>(&addr), &len);
    _port = ntohs(addr.sin_port);
    // Started last, because Serve uses the listening socket at once and url() needs the port
    // already read back.
    _thread = std::thread([this] { Serve(); });
  }
  ~LocalHttpServer() {
    {
      std::lock_guard<std::mutex> lock(_mutex);
      _stop = true;
    }
    // Wakes a reply still being held back, so the join need not wait out its delay. The socket is
    // closed only after the join, since Serve polls it until then.
    _wake.notify_all();
    _thread.join();
    close(_fd);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/settings.json"; }
  void SetAnswer(Answer a) {
    std::lock_guard<std::mutex> lock(_mutex);
    _answer = std::move(a);
  }
  std::vector<std::string> requests() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests;
  }
  int answered() const { return _answered; }

 private:
  void Serve() {
    while (true) {
      {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_stop) return;
      }
      pollfd p{_fd, POLLIN, 0};
      // The 20 ms timeout brings the loop back to the stop check even when no client connects.
      if (poll(&p, 1, 20) <= 0) continue;
      const int c = accept(_fd, nullptr, nullptr);
      if (c < 0) continue;
      std::string request = ReadRequest(c);
      Answer a;
      {
        std::unique_lock<std::mutex> lock(_mutex);
        _requests.push_back(request);
        // A copy, so SetAnswer during the delay affects the next request and not this one. The
        // wait releases the mutex, which lets requests() already show a request whose answer is
        // pending.
        a = _answer;
        // A slow server: hold the answer back (the test's end cuts it short).
        _wake.wait_for(lock, a.delay, [this] { return _stop; });
      }
      const std::string head = "HTTP/1.1 " + std::to_string(a.status) + " X\r\nContent-Type: application/json\r\n"
                               "Content-Length: " + std::to_string(a.body.size()) + "\r\nConnection: close\r\n\r\n";
      const std::string all = head + a.body;
      (void)!write(c, all.data(), all.size());
      ++_answered;
      close(c);
    }
  }
  // Reads until the headers and the announced body have arrived. With the blank line found at
  // offset 60 and a Content-Length of 20, want becomes 60 + 4 + 20 = 84 bytes; without that header
  // the body counts as empty. Two seconds of silence or a closed connection ends the read early
  // and returns what came so far.
  static std::string ReadRequest(int c) {
    std::string r;
    char buf[4096];
    size_t want = std::string::npos;
    while (r.size() < want) {
      pollfd p{c, POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0) break;
      const ssize_t n = read(c, buf, sizeof buf);
      if (n <= 0) break;
      r.append(buf, static_cast<size_t>(n));
      const size_t end = r.find("\r\n\r\n");
      if (end != std::string::npos && want == std::string::npos) {
        size_t length = 0;
        const size_t at = r.find("Content-Length: ");
        if (at != std::string::npos && at < end) length = std::stoul(r.substr(at + 16));
        want = end + 4 + length;
      }
    }
    return r;
  }

  int _fd = -1;
  int _port = 0;
  Answer _answer;
  mutable std::mutex _mutex;
  std::condition_variable _wake;
  bool _stop = false;
  std::vector<std::string> _requests;
  std::atomic<int> _answered{0};
  std::thread _thread;
};

}  // namespace gyrel::test
