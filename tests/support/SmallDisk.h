#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "tests/support/TestEngine.h"

namespace testing_support {

// A file system of `bytes` (a size-limited tmpfs) mounted on a fresh folder for one test, so
// a full disk is a fault a test can cause and lift. Mounting needs root with the right to
// mount; where it is not allowed, ok() is false and skipReason() says why in one line.
class SmallDisk {
  public:
    explicit SmallDisk(std::size_t bytes) {
        std::error_code ec;
        root_ = dir_.path() / "disk";
        std::filesystem::create_directories(root_, ec);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("qandan-test", root_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
            mounted_ = true;
        } else {
            why_ = "no small file system for this test: mounting a tmpfs is not allowed here (" +
                   std::string(std::strerror(errno)) + ")";
        }
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(root_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ok() const { return mounted_; }
    const std::string& skipReason() const { return why_; }
    const std::filesystem::path& path() const { return root_; }

    // Fills what is left with a filler file until the disk refuses a byte more.
    void Fill() {
        std::ofstream out(root_ / "filler", std::ios::binary | std::ios::app);
        const std::string block(4096, 'f');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
        }
        // The last partial block: byte by byte up to the very end.
        std::ofstream tail(root_ / "filler-tail", std::ios::binary | std::ios::app);
        while (tail.put('f') && tail.flush()) {
        }
    }
    // Leaves about `bytes` free (the disk must have at least that much free now).
    void LeaveFree(std::size_t bytes) {
        Fill();
        Free();
        const auto space = std::filesystem::space(root_);
        if (space.available > bytes) {
            std::ofstream out(root_ / "filler", std::ios::binary | std::ios::trunc);
            const std::string block(static_cast<std::size_t>(space.available - bytes), 'f');
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
    }
    // Takes the filler away again.
    void Free() {
        std::error_code ec;
        std::filesystem::remove(root_ / "filler", ec);
        std::filesystem::remove(root_ / "filler-tail", ec);
    }

  private:
    TempDir dir_;
    std::filesystem::path root_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace testing_support
