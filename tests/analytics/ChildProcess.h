#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace analytics_test {

// A forked copy of the test process that runs `body` and is then killed with SIGKILL, as the
// system kills an app: no destructor, no quit, no flush. The child tells the parent what it
// did through Say(); the parent reads those lines and decides when to kill it. Every wait is
// bounded, so a child that hangs fails the test instead of holding it.
class Child {
public:
    // In the child: one line to the parent.
    class Voice {
    public:
        explicit Voice(int fd) : fd_(fd) {}
        void Say(const std::string& line) const {
            const std::string text = line + "\n";
            std::size_t done = 0;
            while (done < text.size()) {
                const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
                if (n <= 0) return;
                done += static_cast<std::size_t>(n);
            }
        }

    private:
        int fd_;
    };

    explicit Child(const std::function<void(const Voice&)>& body) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            try {
                body(Voice(fds[1]));
            } catch (...) {
                Voice(fds[1]).Say("error: the child threw");
            }
            // Waits to be killed; if the parent is gone, the child ends on its own.
            for (int i = 0; i < 600; ++i) ::usleep(100000);
            ::_exit(0);
        }
        ::close(fds[1]);
        if (pid_ < 0) {
            ::close(fds[0]);
            return;
        }
        in_ = fds[0];
    }
    ~Child() {
        Kill();
        if (in_ >= 0) ::close(in_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return pid_ > 0; }

    // The next line the child said, or nullopt when it said nothing more within `limit` (or
    // ended).
    std::optional<std::string> Next(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        for (;;) {
            if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            if (in_ < 0) return std::nullopt;
            pollfd p{in_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0) return std::nullopt;
            char buf[4096];
            const ssize_t n = ::read(in_, buf, sizeof buf);
            if (n <= 0) return std::nullopt;
            buffer_.append(buf, static_cast<std::size_t>(n));
        }
    }

    // SIGKILL, and the child reaped.
    void Kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    std::string buffer_;
};

}  // namespace analytics_test
