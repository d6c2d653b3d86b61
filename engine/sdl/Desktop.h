#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace engine {
class Engine;
struct DeviceInfo;
}

namespace engine::sdl {

// The desktop backend: a portrait, resizable window, the input pump and frame pacing.
// It drives an engine until the window closes or the game quits.
class Desktop {
  public:
    struct Options {
        std::string title = "Qandan";
        int width = 540;  // half the reference resolution fits most desktop screens
        int height = 960;
        int maxFrames = -1;                // stop after this many frames (smoke tests); -1 runs on
        std::filesystem::path screenshot;  // written after the last frame when set
        // Prints the time from `started` to the first presented frame, and the resident memory;
        // then, for every scene loaded later, the time from the frame that loaded it to its
        // first drawn frame.
        bool reportStartup = false;
        std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
        // Prints, when the window closes, the frames per second from the first presented
        // frame on and how long the frames took without the wait that paces them.
        bool reportFps = false;
        // Called before each frame, after the window's own input: scripted input goes here.
        std::function<void(Engine&)> beforeFrame;
        // Addresses the game opens (the sibling games' store pages) are only logged.
        bool logUrls = false;
        // Called when F5 is pressed: the game reads its content again.
        std::function<void(Engine&)> reload;
    };

    Desktop();
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // A message box with an error, for a player without a terminal; nothing when no display.
    static void ShowError(const std::string& title, const std::string& message);

    // False (with the reason in Error()) when no window can be opened.
    bool Open(const Options& options);
    // What only the open window knows of the device: the renderer's name and the display's
    // resolution and dots per inch. Called before the first scene, so the first analytics
    // session already reports them.
    void Describe(DeviceInfo& device) const;
    // The exit code: 0, or 1 when the screenshot asked for could not be written.
    int Run(Engine& engine);
    const std::string& Error() const { return error_; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string error_;
};

}  // namespace engine::sdl
