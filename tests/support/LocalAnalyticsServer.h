/*
 * Starts the server executable on port 0 with a temporary data folder, then polls that folder
 * until the child has written its port there, and reads the API key from a second file. After
 * construction, each request opens its own loopback connection through Exchange; Get and Control
 * add a status check and JSON on top, and the event and request readers pick their part out of
 * Get's result. The child's output goes to a log in the same folder. The destructor terminates the
 * child and waits for it before the folder member is destroyed.
 */
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestEngine.h"

extern char** environ;

namespace testing_support {

// The development analytics server (tools/analytics-server) as a child process on loopback,
// on a free port and a data folder of its own, stopped with the test. Its query and control
// endpoints are read with a plain socket, so nothing here goes through the client under test.
class LocalAnalyticsServer {
  public:
    explicit LocalAnalyticsServer(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {QANDAN_ANALYTICS_SERVER, "--port", "0", "--data-dir",
                                         dir_.path().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        // The spawn call takes a null-terminated array of mutable char pointers. These point into
        // the strings of args, so args must stay unchanged until the call has returned.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = (dir_.path() / "server.log").string();
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // File actions run in the order they were added: descriptor 1 is already the log when 2 is
        // duplicated from it, so both streams land in one file.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) throw std::runtime_error("cannot start the analytics server");
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            std::ifstream in(dir_.path() / "port");
            // While the file is absent or empty the extraction fails and port_ stays 0, so the
            // loop opens it afresh every 5 ms, for up to ten seconds.
            if (in >> port_ && port_ > 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (port_ <= 0) throw std::runtime_error("the analytics server did not say its port");
        std::ifstream keyFile(dir_.path() / "api-key");
        std::getline(keyFile, key_);
    }
    ~LocalAnalyticsServer() {
        // A pid of -1 would make kill signal every process the caller may signal, hence the check.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    // A copy would hold the same pid, and both destructors would signal and wait for one child.
    LocalAnalyticsServer(const LocalAnalyticsServer&) = delete;
    LocalAnalyticsServer& operator=(const LocalAnalyticsServer&) = delete;

    int port() const { return port_; }
    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
    const std::string& Key() const { return key_; }
    const std::filesystem::path& DataDir() const { return dir_.path(); }
    std::filesystem::path KeyFile() const { return dir_.path() / "api-key"; }

    // One exchange with the server: the status and body of its reply (0 when none came).
    std::pair<int, std::string> Exchange(const std::string& method, const std::string& path,
                                         const std::string& body = {}) const {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port_));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Ten seconds without data makes recv fail, which ends the read loop instead of hanging
        // the test.
        timeval tv{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            return {0, ""};
        }
        // Connection: close asks the server to close after its reply. The read loop relies on
        // that: it collects bytes until recv returns 0 and does not look at the reply's own length
        // header.
        const std::string request = method + " " + path + " HTTP/1.1\r\nHost: " + Host() +
                                    "\r\nContent-Length: " + std::to_string(body.size()) +
                                    "\r\nConnection: close\r\n\r\n" + body;
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        std::string reply;
        char buf[8192];
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
            reply.append(buf, static_cast<std::size_t>(n));
        ::close(fd);
        // For "HTTP/1.1 200 OK" the first space is at index 8, so atoi starts at index 9 and
        // yields 200. The body begins four characters after the start of the blank-line marker.
        const auto space = reply.find(' ');
        const auto end = reply.find("\r\n\r\n");
        if (space == std::string::npos || end == std::string::npos) return {0, ""};
        return {std::atoi(reply.c_str() + space + 1), reply.substr(end + 4)};
    }
    nlohmann::json Get(const std::string& path) const {
        auto [status, body] = Exchange("GET", path);
        if (status != 200) throw std::runtime_error("GET " + path + ": " + std::to_string(status));
        return nlohmann::json::parse(body);
    }
    // Switches, as POST /control takes them.
    void Control(const nlohmann::json& switches) const {
        auto [status, body] = Exchange("POST", "/control", switches.dump());
        if (status != 200) throw std::runtime_error("control: " + body);
    }
    nlohmann::json Events() const { return Get("/events")["events"]; }
    nlohmann::json Requests() const { return Get("/requests")["requests"]; }
    // The requests of one endpoint ("init", "api"), in arrival order.
    std::vector<nlohmann::json> RequestsTo(const std::string& endpoint) const {
        std::vector<nlohmann::json> out;
        for (const auto& r : Requests())
            if (r["endpoint"] == endpoint) out.push_back(r);
        return out;
    }
    std::string Log() const {
        std::ifstream in(dir_.path() / "server.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    TempDir dir_;
    pid_t pid_ = -1;
    int port_ = 0;
    std::string key_;
};

}  // namespace testing_support
