// What the whole-game tests share: the game run on the generated data with
// a fresh per-user folder, its window found and shot from outside as a
// player sees it, and its recorded video frames read as they come.
#pragma once
#include "common/data_file.h"
#include "common/data_names.h"
#include "common/data_save.h"
#include "media/image.h"
#include "tests/e2e/program_run.h"
#include "tests/support/generated_data.h"
#include "tests/support/temp_dir.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>
#include <csignal>
#include <sys/ioctl.h>
#include <unistd.h>


// The generated data with a fresh per-user folder; a windowed 640 x 480
// "@config" unless a test writes its own.
struct Game {
    TempDir data, runtime;
    Game()
    {
        std::filesystem::create_directories(data / "Trelmo");
        WriteWholeFile(Config(), "video_mode=Windowed\nxres=640\nyres=480\n");
    }
    std::string Config() const { return data / "Trelmo/config"; }
    std::string Log() const { return ReadWholeFile(data / "Trelmo/lastlog.txt"); }
    std::map<std::string, std::string> Environment() const
    {
        return {{"XDG_DATA_HOME", data.path.string()}, {"XDG_RUNTIME_DIR", runtime.path.string()}};
    }
    // The game started in the background on this data, as a player runs it.
    RunningProgram Start(const std::vector<std::string>& arguments, bool pipedOut = false) const
    {
        return ProgramStart(BuiltProgram("trelmo"), arguments, WithWindow(Environment()), pipedOut);
    }
    ProgramResult Run(const std::vector<std::string>& arguments) const
    {
        return RunGameToClose(BuiltProgram("trelmo"), arguments, WithWindow(Environment()), data / "Trelmo/lastlog.txt");
    }
    // As on a machine with no display at all. SDL would fall back to its
    // off-screen driver, which makes a window of EGL's own: only X11 is
    // offered, as a desktop without a display server would have it.
    ProgramResult RunWithoutDisplay(const std::vector<std::string>& arguments) const
    {
        std::map<std::string, std::string> environment = Environment();
        environment["DISPLAY"] = "";
        environment["XAUTHORITY"] = "";
        environment["SDL_VIDEODRIVER"] = "x11";
        return RunProgram(BuiltProgram("trelmo"), arguments, WithWindow(environment));
    }
};

// The log line after the time stamp that begins with the text, or "".
inline std::string LogLine(const std::string& log, const std::string& start)
{
    size_t at = log.find("] " + start);
    if (at == std::string::npos)
        return "";
    at += 2;
    return log.substr(at, log.find('\n', at) - at);
}

// A binary PPM as ImageMagick writes it.
struct Picture {
    int width = 0, height = 0;
    std::string pixels;
    const unsigned char* At(int x, int y) const
    {
        return (const unsigned char*)pixels.data() + ((size_t)y * (size_t)width + (size_t)x) * 3;
    }
};

inline Picture PictureRead(const std::string& bytes)
{
    Picture picture;
    int maximum = 0, used = 0;
    if (sscanf(bytes.c_str(), "P6 %d %d %d%n", &picture.width, &picture.height, &maximum, &used) != 3 || maximum != 255)
        return {};
    size_t size = (size_t)picture.width * (size_t)picture.height * 3;
    if (bytes.size() < (size_t)used + 1 + size)
        return {};
    picture.pixels = bytes.substr((size_t)used + 1, size);
    return picture;
}

inline Picture PictureCrop(const Picture& from, int x, int y, int width, int height)
{
    if (x < 0 || y < 0 || x + width > from.width || y + height > from.height)
        return {};
    Picture picture{width, height, {}};
    for (int row = 0; row < height; ++row)
        picture.pixels.append((const char*)from.At(x, y + row), (size_t)width * 3);
    return picture;
}

// The title view: the picture in the middle of a black screen.
inline bool TitleShown(const Picture& screen)
{
    if (screen.width == 0)
        return false;
    // The bottom-left corner: the newest console lines show at the top.
    const unsigned char* corner = screen.At(4, screen.height - 5);
    int lit = 0;
    for (int y = screen.height / 3; y < screen.height * 2 / 3; y += 8)
        for (int x = screen.width / 3; x < screen.width * 2 / 3; x += 8) {
            const unsigned char* p = screen.At(x, y);
            lit += p[0] + p[1] + p[2] > 60;
        }
    return corner[0] + corner[1] + corner[2] < 30 && lit > 100;
}

inline void ExpectTitleView(const Picture& screen) { EXPECT_TRUE(TitleShown(screen)); }

// The rider's view of the race: sky over the horizon (bluer than it is
// red), lit ground under it, nothing of the title's black screen.
inline void ExpectRaceView(const Picture& screen)
{
    long sky[3] = {}, lit = 0, samples = 0;
    for (int x = 0; x < screen.width; x += 8) {
        for (int y = 0; y < screen.height / 4; y += 8)
            for (int k = 0; k < 3; ++k)
                sky[k] += screen.At(x, y)[k];
        for (int y = screen.height / 2; y < screen.height * 3 / 4; y += 8, ++samples) {
            const unsigned char* p = screen.At(x, y);
            lit += p[0] + p[1] + p[2] > 90;
        }
    }
    EXPECT_GT(sky[2], sky[0] + sky[0] / 5);
    EXPECT_GT(lit, samples * 9 / 10);
}

// Pixels of the generated bike's bright green in a box of the picture.
inline int BikeGreen(const Picture& picture, int x0, int x1, int y0, int y1)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = picture.At(x, y);
            count += p[1] > 150 && p[0] < 150 && p[2] < 100 && p[1] - p[0] > 60;
        }
    return count;
}

// The share of a picture row that is sky.
inline double SkyShare(const Picture& picture, int y)
{
    int sky = 0;
    for (int x = 0; x < picture.width; ++x)
        sky += picture.At(x, y)[2] > picture.At(x, y)[0] + 30;
    return (double)sky / picture.width;
}

inline std::string CommandOutput(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// The window "Trelmo" of a game, once it is there and mapped.
struct GameWindow {
    std::string id;
    int x = 0, y = 0, width = 0, height = 0;
};

inline GameWindow GameWindowFind(pid_t pid, int width = 640, int height = 480)
{
    GameWindow w;
    auto found = [&] {
        std::string ids = CommandOutput("xdotool search --all --onlyvisible --pid " + std::to_string(pid) +
                                        " --name '^Trelmo$' 2>/dev/null");
        std::istringstream list(ids);
        while (list >> w.id) {
            std::string geometry = CommandOutput("xdotool getwindowgeometry --shell " + w.id + " 2>/dev/null");
            // Both the pid (SDL sets _NET_WM_PID) and the name must match, so a
            // game of another test never does; the configured size as well.
            if (sscanf(geometry.c_str(), "WINDOW=%*d X=%d Y=%d WIDTH=%d HEIGHT=%d", &w.x, &w.y, &w.width,
                       &w.height) == 4 &&
                w.width == width && w.height == height)
                return true;
            w.width = 0;
        }
        return ChildEnded(pid);
    };
    if (!AwaitWithin(ProgramWaitSeconds, found) || w.width == 0)
        ADD_FAILURE() << "no window \"Trelmo\" of " << width << " x " << height << " mapped by the game (pid " << pid
                      << ") within " << ProgramWaitSeconds << " s, or the game ended first";
    return w;
}

// The window of a game started by Game::Start once its first frame is
// drawn; width 0 when the game ended first or either never came.
inline GameWindow GameWindowOpen(const Game& game, const RunningProgram& running, int width = 640, int height = 480)
{
    if (!ProgramAwaitText(running, game.data / "Trelmo/lastlog.txt", "GL_EXTENSIONS: "))
        return {};
    return GameWindowFind(running.pid, width, height);
}

// The screen from outside, as a player sees it, cut to the window; kept
// beside the build as "e2e_<name>.ppm" to look at.
inline Picture GameWindowShot(const GameWindow& w, const std::string& name)
{
    // Taken under a name of this test program's own, then renamed: tests
    // running side by side share kept names (the menu's quit shot).
    std::string shot = std::string(TRELMO_BINARY_DIR) + "/e2e_" + name + ".ppm";
    std::string taken = shot + "." + std::to_string(getpid()) + ".part";
    std::remove(taken.c_str());
    // Other games of the suite may share the display: this one on top.
    CommandOutput("xdotool windowraise " + w.id);
    CommandOutput("import -window root -depth 8 ppm:" + taken);
    Picture screen = PictureCrop(PictureRead(ReadWholeFile(taken)), w.x, w.y, w.width, w.height);
    std::rename(taken.c_str(), shot.c_str());
    EXPECT_EQ(screen.width, w.width) << "screenshot kept in " << shot;
    return screen;
}

// Keys pressed on the game (xdotool key names, " "-separated), the pointer
// moved over it first, off every menu item, so the keys reach it.
inline void GameWindowKeys(const GameWindow& w, const std::string& names)
{
    CommandOutput("xdotool mousemove --window " + w.id + " 600 400 key --window " + w.id + " --delay 100 " + names);
    // A key that ends the game closes the window under xdotool, which then
    // dies before the key's release: released on the server itself, so that
    // no key stays held for the next game on this display (the release of a
    // key that is up is dropped).
    CommandOutput("xdotool keyup " + names + " 2>/dev/null");
}

// Shots until the screen shows what a key should have brought: under a
// loaded machine keys and frames can take many seconds. The last one is
// kept; one that never showed it is a failure that names the shot.
template <typename Shows> inline Picture GameWindowAwait(const GameWindow& w, const std::string& name, Shows shows)
{
    Picture screen;
    auto shown = [&] {
        screen = GameWindowShot(w, name);
        return screen.width == w.width && shows(screen);
    };
    if (!AwaitWithin(ProgramWaitSeconds, shown, 200000))
        ADD_FAILURE() << "the screen did not show what e2e_" << name << ".ppm was awaited for within "
                      << ProgramWaitSeconds << " s (the last shot is kept there)";
    return screen;
}

inline std::string VideoHeader(int width, int height)
{
    return "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
}

// Video frames read on a thread of their own, so the game never waits on
// its pipe: every frame counted, the newest few kept.
struct FrameReader {
    static constexpr size_t Kept = 64;
    RunningProgram& running;
    const std::string header;
    const size_t pixelBytes;
    std::mutex lock;
    std::deque<std::string> recent;  // newest last
    int count = 0;
    std::atomic<bool> ended{false};  // the pipe closed
    std::thread thread;  // last: starts once the rest is made
    explicit FrameReader(RunningProgram& program, int width = 640, int height = 480)
        : running(program), header(VideoHeader(width, height)), pixelBytes((size_t)width * (size_t)height * 3),
          thread([this] { Read(); })
    {
    }
    // A test that stopped half way ends the game, so the pipe ends too;
    // collected here, so that its end is not taken for one of its own.
    ~FrameReader()
    {
        if (thread.joinable() && running.pid > 0 && !ProgramEnded(running)) {
            fprintf(stderr, "the test stopped with its game still drawing: the game is killed\n");
            kill(running.pid, SIGKILL);
            Join();
            waitpid(running.pid, nullptr, 0);
            running.pid = -1;
        }
        Join();
    }
    void Join()
    {
        if (thread.joinable())
            thread.join();
    }
    void Read()
    {
        std::string frame(header.size() + pixelBytes, '\0');
        while (ProgramReadOut(running, frame.data(), frame.size())) {
            std::lock_guard<std::mutex> hold(lock);
            recent.push_back(frame);
            if (recent.size() > Kept)
                recent.pop_front();
            count++;
        }
        ended = true;
    }
    int Count()
    {
        std::lock_guard<std::mutex> hold(lock);
        return count;
    }
    std::string Newest()
    {
        std::lock_guard<std::mutex> hold(lock);
        return recent.empty() ? std::string() : recent.back();
    }
    bool Holds(const std::string& pixels)
    {
        std::lock_guard<std::mutex> hold(lock);
        for (const std::string& frame : recent)
            if (frame.compare(header.size(), std::string::npos, pixels) == 0)
                return true;
        return false;
    }
    // 1 while nothing the game wrote waits in the pipe.
    bool Drained()
    {
        int waiting = 0;
        return ioctl(running.outPipe, FIONREAD, &waiting) == 0 && waiting == 0;
    }
    // Waits until at least n more frames have come; 0 when the game ended
    // first or the time ran out.
    bool AwaitMore(int n)
    {
        int until = Count() + n;
        return AwaitWithin(ProgramWaitSeconds, [&] { return Count() >= until || ended; }) && Count() >= until;
    }
    // Waits until the game has taken the input sent before the call. A
    // frame counts once read whole, which the game's buffered writes may
    // let happen before or after its ticks of that frame: the frame being
    // written at the call may come after the ticks that missed the input,
    // the next one drawn after the ticks that took it, the one after that
    // surely read whole after them.
    bool AwaitInputTaken() { return AwaitMore(3); }
    // Waits until what a key brought is on the screen: drawn in the frame
    // after the ticks that took it, which is shown before the next one is
    // written.
    bool AwaitInputShown() { return AwaitMore(4); }
    // The newest frame once it shows what is awaited; width 0 when none did
    // in time or the game ended.
    template <typename Shows> Picture Await(Shows shows)
    {
        Picture newest;
        int seen = -1;
        AwaitWithin(ProgramWaitSeconds, [&] {
            if (Count() == seen)
                return (bool)ended;
            seen = Count();
            newest = PictureRead(Newest());
            return (newest.width > 0 && shows(newest)) || ended;
        });
        return newest.width > 0 && shows(newest) ? newest : Picture{};
    }
};

// 1 once a save that writes file into folder is over: the file is there
// (each is renamed into place whole) and no temporary or journal of the
// save is left.
inline bool TrackSaveAwait(const std::string& folder, const std::string& file, int seconds = ProgramWaitSeconds)
{
    return AwaitWithin(seconds, [&] {
        std::error_code error;
        if (!std::filesystem::exists(folder + "/" + file, error))
            return false;
        int pid = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            std::string name = entry.path().filename().string();
            if (DataSaveTemporaryName(name.c_str(), &pid) || DataSaveJournalName(name.c_str(), &pid))
                return false;
        }
        return !error;
    });
}

// The editor's brush circle, 64 pixels round (x, y): the white of its left
// or right side.
inline bool EditorBrushAt(const Picture& p, int x, int y)
{
    if (p.width == 0 || x - 66 < 0 || x + 66 >= p.width || y < 0 || y >= p.height)
        return false;
    auto white = [&](int px, int py) { return p.At(px, py)[0] + p.At(px, py)[1] + p.At(px, py)[2] > 720; };
    for (int d = -2; d <= 2; ++d)
        if (white(x - 64 + d, y) || white(x + 64 + d, y))
            return true;
    return false;
}

// A main menu item (from 0) lit in a 640 x 480 window: its box right of
// the label, 15 pixels a row, the first item 4.5 rows down, 1.375 apart.
// The console's veil over a race: the sky at the top of a 640 x 480 view
// three quarters darkened.
inline bool ConsoleShownOverRace(const Picture& screen)
{
    if (screen.width <= 320 || screen.height <= 20)
        return false;
    const unsigned char* p = screen.At(320, 20);
    return p[0] + p[1] + p[2] < 200;
}

inline bool MainMenuItemLit(const Picture& screen, int item)
{
    int middle = (int)(60 + 20.625 * item);
    if (screen.width <= 215 || screen.height <= middle)
        return false;
    const unsigned char* p = screen.At(215, middle);
    return p[0] + p[1] + p[2] > 450;
}

// The exit screen's last line, white, 13 rows of 19.2 pixels down a 640 x
// 480 window.
inline bool ExitScreenShown(const Picture& screen)
{
    if (screen.width < 540 || screen.height < 269)
        return false;
    int words = 0;
    for (int y = 250; y < 269; ++y)
        for (int x = 100; x < 540; ++x)
            words += screen.At(x, y)[0] > 200 && screen.At(x, y)[1] > 200 && screen.At(x, y)[2] > 200;
    return words > 200;
}


// Pixels of two pictures that differ by more than a little in the box
// (x0, y0) to (x1, y1), rows from the top.
inline int PixelsChanged(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1)
{
    int changed = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char *p = a.At(x, y), *q = b.At(x, y);
            changed += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24;
        }
    return changed;
}

// A track's heights as its files hold them: the "terrain.hf" header and
// the 16-bit samples of "terrain.png".
struct TrackHeights {
    float minimum = 0, maximum = 0;
    int width = 0, height = 0;
    std::vector<uint16_t> samples;
    float Feet(size_t k) const { return minimum + (float)samples[k] * (maximum - minimum) / 65535.0f; }
};
inline TrackHeights TrackHeightsRead(const std::string& folder)
{
    TrackHeights heights;
    int n = 0;
    float spacing = 0;
    DataFileHolder header(DataFileOpen((folder + "/terrain.hf").c_str(), "rb"));
    if (!header || DataFileScanf(header.get(), "%d %f %f %f ", &n, &spacing, &heights.minimum, &heights.maximum) != 4)
        return {};
    uint16_t* samples = nullptr;
    if (!PngReadGray16((folder + "/terrain.png").c_str(), &samples, &heights.width, &heights.height))
        return {};
    heights.samples.assign(samples, samples + (size_t)heights.width * (size_t)heights.height);
    free(samples);
    return heights;
}

inline std::string DataFileBytes(const std::string& name)
{
    DataFileHolder file(DataFileOpen(name.c_str(), "rb"));
    std::string bytes;
    char block[65536];
    for (int got; file && (got = DataFileRead(file.get(), block, sizeof block)) > 0;)
        bytes.append(block, (size_t)got);
    return bytes;
}
