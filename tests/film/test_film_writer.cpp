// Films written by FilmWriter and read back by FFmpeg's own tools: what a
// player finds in them, including after the writing stopped early.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/film_probe.h"
#include "common/temp_dir.h"
#include "film/film_writer.h"

namespace {

// Rgb uses three bytes per pixel; Rgba and Bgrx use four.
int bytes_per_pixel(PixelLayout layout) {
    return layout == PixelLayout::Rgb ? 3 : 4;
}

// Pixels of one layout, filled by colour.
struct Picture {
    // Rows are stored one after another with no padding, and the bytes start zeroed. Pixels never
    // set are therefore black, with alpha 0 under Rgba.
    int width, height;
    PixelLayout layout;
    std::vector<std::uint8_t> bytes;

    Picture(int w, int h, PixelLayout l = PixelLayout::Rgb)
        : width(w), height(h), layout(l), bytes(std::size_t(w) * h * bytes_per_pixel(l), 0) {}

    void set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        // The byte offset is (y * width + x) * bytes per pixel. For example, Bgrx at width 96 puts
        // pixel (2, 1) at (96 + 2) * 4 = 392.
        std::uint8_t* p = &bytes[(std::size_t(y) * width + x) * bytes_per_pixel(layout)];
        if (layout == PixelLayout::Bgrx) {
            // Bgrx stores blue first and leaves its fourth byte at 0.
            p[0] = b, p[1] = g, p[2] = r, p[3] = 0;
        } else {
            p[0] = r, p[1] = g, p[2] = b;
            // Rgba pixels that have been set are fully opaque.
            if (layout == PixelLayout::Rgba)
                p[3] = 255;
        }
    }
    // The rectangle is half-open, covering x0 ≤ x < x1 and y0 ≤ y < y1.
    void fill(int x0, int y0, int x1, int y1, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                set(x, y, r, g, b);
    }
    FilmFrame frame() const {
        // The frame points into this picture's bytes, so the picture must outlive every add that
        // uses it. The stride is width * bytes per pixel.
        return FilmFrame{bytes.data(), width, height, width * bytes_per_pixel(layout), layout};
    }
};

// What a probe reports depends on the build: h264 when libx264 is available, mpeg4 otherwise.
std::string expected_codec() {
    return FilmWriter::available_codec() == "libx264" ? "h264" : "mpeg4";
}

// A film of `count` copies of picture; the writer's reason on failure.
std::string write_film(const std::string& path, int w, int h, int fps, const Picture& picture,
                       int count, const std::string& encoder = "") {
    // Returns "" on success, or the reason from the first of open, add or finish that fails.
    FilmWriter film;
    std::string error;
    if (!film.open(path, w, h, fps, error, encoder))
        return error;
    for (int k = 0; k < count; ++k)
        if (!film.add(picture.frame(), error))
            return error;
    return film.finish(error) ? "" : error;
}

// Lossy coding moves colours a little; which primary a pixel shows does not.
char primary_at(const std::vector<std::uint8_t>& rgb, int width, int x, int y) {
    const std::size_t at = (std::size_t(y) * width + x) * 3;
    // A pixel that is out of range counts as no colour at all rather than being read.
    if (at + 2 >= rgb.size())
        return '?';
    const int r = rgb[at], g = rgb[at + 1], b = rgb[at + 2];
    // A primary needs its own channel above 180 and both others below 80. White needs all three
    // above 180, and black all three below 40. For example, (230, 40, 30) is 'r', while (150, 0,
    // 0) is '?'.
    if (r > 180 && g < 80 && b < 80)
        return 'r';
    if (g > 180 && r < 80 && b < 80)
        return 'g';
    if (b > 180 && r < 80 && g < 80)
        return 'b';
    if (r > 180 && g > 180 && b > 180)
        return 'w';
    if (r < 40 && g < 40 && b < 40)
        return 'k';
    return '?';
}

// For every layout and size, the probe must find the requested frame count. The duration must
// equal frames / fps to within half a frame.
TEST(FilmWriter, FilmsHaveTheCodecSizeFrameCountAndDurationAsked) {
    struct Case {
        int width, height, fps, frames;
        PixelLayout layout;
        int film_width, film_height; // odd sizes get one pixel more
        const char* encoder;         // empty: the best there is
        const char* codec;           // empty: the best there is
    };
    // Odd sizes are rounded up to even: 65x49 becomes 66x50, and 32x33 becomes 32x34. The last
    // case names mpeg4 explicitly, so that encoder is exercised even where libx264 exists.
    const Case cases[] = {
        {64, 48, 10, 12, PixelLayout::Rgb, 64, 48, "", ""},
        {65, 49, 25, 30, PixelLayout::Bgrx, 66, 50, "", ""},
        {32, 33, 30, 1, PixelLayout::Rgba, 32, 34, "", ""},
        // The encoder of FFmpeg builds without libx264.
        {65, 49, 25, 30, PixelLayout::Bgrx, 66, 50, "mpeg4", "mpeg4"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.path() + "/film.mp4";
        Picture picture(c.width, c.height, c.layout);
        // Only the left half is coloured, so the frames carry some picture rather than being
        // uniform.
        picture.fill(0, 0, c.width / 2, c.height, 200, 100, 50);
        ASSERT_EQ(write_film(path, c.width, c.height, c.fps, picture, c.frames, c.encoder), "");
        const FilmProbe probe = probe_film(path);
        ASSERT_TRUE(probe.readable) << probe.errors;
        // An empty codec string stands for whatever the build prefers.
        EXPECT_EQ(probe.codec, *c.codec ? c.codec : expected_codec());
        EXPECT_EQ(probe.width, c.film_width) << c.width;
        EXPECT_EQ(probe.height, c.film_height) << c.height;
        EXPECT_EQ(probe.frames, c.frames) << c.width;
        // The tolerance is half a frame. For example, 30 frames at 25 a second must last 1.2 s ±
        // 0.02 s.
        EXPECT_NEAR(probe.seconds, double(c.frames) / c.fps, 0.5 / c.fps) << c.width;
        EXPECT_EQ(probe.errors, "");
    }
}

TEST(FilmWriter, EveryPixelLayoutKeepsItsColours) {
    TempDir dir;
    for (PixelLayout layout : {PixelLayout::Rgb, PixelLayout::Rgba, PixelLayout::Bgrx}) {
        // Red, green and blue bands, wide enough for chroma subsampling.
        Picture picture(96, 32, layout);
        picture.fill(0, 0, 32, 32, 255, 0, 0);
        picture.fill(32, 0, 64, 32, 0, 255, 0);
        picture.fill(64, 0, 96, 32, 0, 0, 255);
        const std::string path = dir.path() + "/colours.mp4";
        ASSERT_EQ(write_film(path, 96, 32, 10, picture, 2), "");
        const std::vector<std::uint8_t> rgb = first_film_frame(path);
        ASSERT_EQ(rgb.size(), 96u * 32 * 3);
        // Joining the three letters into one string shows all of them in a single failure message.
        EXPECT_EQ(std::string() + primary_at(rgb, 96, 16, 16) + primary_at(rgb, 96, 48, 16) +
                      primary_at(rgb, 96, 80, 16),
                  "rgb")
            << int(layout);
    }
}

// A 128x96 frame is cropped around its centre to x 32–96 and y 24–72, which is exactly its green
// middle. So every sampled point of the first frame, corners included, is green. A 32x24 frame
// lands at x 16–48 and y 12–36, with black filling the rest.
TEST(FilmWriter, AFrameOfAnotherSizeIsCentredOnTheFilm) {
    TempDir dir;
    const std::string path = dir.path() + "/sizes.mp4";
    FilmWriter film;
    std::string error;
    ASSERT_TRUE(film.open(path, 64, 48, 10, error)) << error;
    // Larger: red all round a green middle of the film's size.
    Picture larger(128, 96);
    larger.fill(0, 0, 128, 96, 255, 0, 0);
    larger.fill(32, 24, 96, 72, 0, 255, 0);
    ASSERT_TRUE(film.add(larger.frame(), error)) << error;
    // Smaller: white in the middle, black round it.
    Picture smaller(32, 24);
    smaller.fill(0, 0, 32, 24, 255, 255, 255);
    ASSERT_TRUE(film.add(smaller.frame(), error)) << error;
    // frames() counts the frames accepted by add, before finish runs.
    EXPECT_EQ(film.frames(), 2);
    ASSERT_TRUE(film.finish(error)) << error;

    const std::vector<std::uint8_t> rgb = first_film_frame(path);
    ASSERT_EQ(rgb.size(), 64u * 48 * 3);
    for (auto [x, y] : {std::pair{2, 2}, {61, 2}, {2, 45}, {61, 45}, {32, 24}})
        EXPECT_EQ(primary_at(rgb, 64, x, y), 'g') << x << "," << y;
    const FilmProbe probe = probe_film(path);
    EXPECT_EQ(probe.frames, 2);
    EXPECT_EQ(probe.width, 64);
    // The second frame, through ffmpeg's frame selection.
    const std::string second = dir.path() + "/second.mp4";
    // first_film_frame only reads a film's first frame. So ffmpeg selects frame index 1, the
    // second, and re-encodes it alone into a near-lossless mpeg4 file. The backslash keeps the
    // comma inside the filter expression.
    ASSERT_EQ(
        std::system(("ffmpeg -v error -y -i '" + path +
                     "' -vf select='eq(n\\,1)' -frames:v 1 -c:v mpeg4 -q:v 1 '" + second + "'")
                        .c_str()),
        0);
    const std::vector<std::uint8_t> small = first_film_frame(second);
    ASSERT_EQ(small.size(), 64u * 48 * 3);
    EXPECT_EQ(primary_at(small, 64, 32, 24), 'w');
    EXPECT_EQ(primary_at(small, 64, 3, 3), 'k');
    EXPECT_EQ(primary_at(small, 64, 60, 44), 'k');
}

// Every failed open gives a reason naming what was wrong and leaves no file behind. Afterwards add
// still refuses to work.
TEST(FilmWriter, WhatCannotBeStartedIsAReasonAndNoFile) {
    TempDir dir;
    FilmWriter film;
    std::string error;
    const std::string missing = dir.path() + "/no/such/folder/film.mp4";
    EXPECT_FALSE(film.open(missing, 64, 48, 10, error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;

    struct Case {
        int width, height, fps;
        const char* says;
    };
    // Each case's text must appear in the reason. A rate of 10 is accepted elsewhere, but 1000 is
    // not.
    const Case cases[] = {{0, 48, 10, "0x48"},
                          {64, -1, 10, "64x-1"},
                          {64, 48, 0, "0 frames"},
                          {64, 48, 1000, "1000 frames"}};
    for (const Case& c : cases) {
        const std::string path = dir.path() + "/bad.mp4";
        error.clear();
        EXPECT_FALSE(film.open(path, c.width, c.height, c.fps, error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_FALSE(std::filesystem::exists(path)) << c.says;
        EXPECT_FALSE(film.is_open());
    }
    EXPECT_FALSE(film.open(dir.path() + "/x.mp4", 64, 48, 10, error, "no-such-encoder"));
    EXPECT_NE(error.find("no encoder 'no-such-encoder'"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/x.mp4"));
    Picture picture(64, 48);
    // The writer never opened, so add has nothing to write into.
    EXPECT_FALSE(film.add(picture.frame(), error));
    EXPECT_EQ(error, "no film is open");
}

TEST(FilmWriter, AFilmGoesIntoARegularFileOnly) {
    TempDir dir;
    struct Case {
        std::string path;
        const char* kind;
    };
    // A device and the folder itself are both refused by the kind of file they are. The folder
    // must still be a folder afterwards.
    const Case cases[] = {{"/dev/full", "a device"}, {dir.path(), "a directory"}};
    for (const Case& c : cases) {
        FilmWriter film;
        std::string error;
        EXPECT_FALSE(film.open(c.path, 64, 48, 10, error)) << c.path;
        EXPECT_EQ(error, "cannot write a film to '" + c.path + "': it is " + c.kind +
                             ", not a regular file");
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.path()));
}

// A socket listening on 127.0.0.1 that no one is meant to call.
class Listener {
public:
    // The socket is bound to a port the kernel chooses on loopback. port_ stays 0 if any step
    // fails, which the test checks before using it.
    Listener() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            listen(fd_, 4) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~Listener() { close(fd_); }
    int port() const { return port_; }
    // Whether a connection came in.
    bool called() const {
        // The socket is non-blocking, so accept returns at once with an error when no connection
        // is waiting, instead of blocking.
        const int caller = accept(fd_, nullptr, nullptr);
        if (caller < 0)
            return false;
        close(caller);
        return true;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A film of two frames written at `name` from within `folder` (a relative
// name as a user types it), in a child process that is stopped after ten
// seconds; "" or the writer's reason, "hung" when it never came back.
std::string film_in(const std::string& folder, const std::string& name) {
    // The child changes into the folder, so relative names resolve there. alarm(10) ends the child
    // through SIGALRM's default action if it blocks. Its reason travels back through the pipe,
    // prefixed with "said:".
    int ends[2];
    if (pipe(ends) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        alarm(10);
        std::string error;
        if (chdir(folder.c_str()) == 0) {
            FilmWriter film;
            Picture picture(32, 32);
            // Adds two frames and finishes after the second. The loop stops at the first failure,
            // leaving its reason in error.
            if (film.open(name, 32, 32, 10, error))
                for (int k = 0; k < 2 && error.empty(); ++k)
                    if (!film.add(picture.frame(), error) || (k == 1 && !film.finish(error)))
                        break;
        } else {
            error = "no folder";
        }
        const std::string said = "said:" + error;
        // _exit skips the atexit handlers and stdio flushing inherited from the parent. The parent
        // ignores the exit code and looks only at what arrived.
        _exit(::write(ends[1], said.data(), said.size()) == ssize_t(said.size()) ? 0 : 3);
    }
    // The parent has to close its copy of the write end, or read would never see end-of-file.
    close(ends[1]);
    std::string said;
    char buffer[512];
    ssize_t n;
    while ((n = read(ends[0], buffer, sizeof buffer)) > 0)
        said.append(buffer, std::size_t(n));
    close(ends[0]);
    waitpid(child, nullptr, 0);
    // Without the "said:" prefix, the child died before reporting, which the ten-second alarm
    // makes the likely case.
    return said.rfind("said:", 0) == 0 ? said.substr(5) : "hung";
}

// FFmpeg reads "scheme:" at the start of a name as one of its protocols; a
// film's name is a path and nothing else, whatever it starts with.
TEST(FilmWriter, ANameIsAPathNeverAProtocol) {
    TempDir dir;
    Listener listener;
    ASSERT_NE(listener.port(), 0);
    // If the writer opened this fifo for writing, it could block. The alarm in film_in turns that
    // into "hung" instead of stalling the test.
    ASSERT_EQ(mkfifo((dir.path() + "/fifo").c_str(), 0600), 0);
    dir.write("kept.mp4", "kept");
    struct Case {
        std::string name;
        const char* reason; // empty: a film in the file of that very name
    };
    // Names with no slash must become files of that exact name in the folder, "file:fifo"
    // included. Names with a slash resolve into a "file:" or "tcp:" folder, which does not exist.
    // The bare "fifo" is refused by its kind.
    const Case cases[] = {
        {"jupiter:io.mp4", ""},
        {"md5:digest.mp4", ""},
        {"pipe:1", ""},
        {"file:fifo", ""},
        {"file:" + dir.path() + "/kept.mp4", "No such file or directory"},
        {"file:/dev/null", "No such file or directory"},
        {"tcp://127.0.0.1:" + std::to_string(listener.port()), "No such file or directory"},
        {"fifo", "it is a named pipe, not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string said = film_in(dir.path(), c.name);
        if (*c.reason) {
            EXPECT_NE(said.find(c.reason), std::string::npos) << said;
            // The reason must quote the name exactly as given.
            EXPECT_NE(said.find("'" + c.name + "'"), std::string::npos) << said;
            continue;
        }
        EXPECT_EQ(said, "");
        const FilmProbe probe = probe_film(dir.path() + "/" + c.name);
        EXPECT_TRUE(probe.readable) << probe.errors;
        EXPECT_EQ(probe.frames, 2);
    }
    // Afterwards nothing may have connected, the existing file must be unchanged, and the fifo
    // must still be a fifo.
    EXPECT_FALSE(listener.called()) << "a film went over the network";
    EXPECT_EQ(slurp(dir.path() + "/kept.mp4"), "kept");
    struct stat fifo {};
    ASSERT_EQ(stat((dir.path() + "/fifo").c_str(), &fifo), 0);
    EXPECT_TRUE(S_ISFIFO(fifo.st_mode));
    // No case may leave any stray file behind.
    EXPECT_EQ(files_in(dir.path()),
              (std::set<std::string>{"jupiter:io.mp4", "md5:digest.mp4", "pipe:1", "file:fifo",
                                     "fifo", "kept.mp4"}));
}

// A different picture each frame, so that frames cost bytes.
Picture moving(int k) {
    // An xorshift generator, seeded from a fixed constant plus k, gives every pixel and every
    // frame fresh noise. Each state supplies its low three bytes as red, green and blue.
    Picture picture(160, 120);
    std::uint32_t noise = 2463534242u + k;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
            picture.set(x, y, noise & 0xff, (noise >> 8) & 0xff, (noise >> 16) & 0xff);
        }
    return picture;
}

// Runs `write` in a child process (its own limits, its own death); the
// frames it accepted come back through a pipe.
template <class Write> long in_child(Write write) {
    // The child's resource limits and death stay within the child. The parent gets -1 when no
    // value arrived, for example after a kill.
    int ends[2];
    if (pipe(ends) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        const long accepted = write();
        if (::write(ends[1], &accepted, sizeof accepted) != sizeof accepted)
            _exit(3);
        _exit(0);
    }
    close(ends[1]);
    long accepted = -1;
    if (read(ends[0], &accepted, sizeof accepted) != sizeof accepted)
        accepted = -1;
    close(ends[0]);
    int status = 0;
    // waitpid reaps the child; its exit status is not used.
    waitpid(child, &status, 0);
    return accepted;
}

TEST(FilmWriter, AFileSizeLimitLeavesAPlayableFilmOfTheFramesBefore) {
    TempDir dir;
    const std::string path = dir.path() + "/limited.mp4";
    const std::string reason_file = dir.path() + "/reason.txt";
    const int fps = 10;
    const long accepted = in_child([&]() -> long {
        // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with EFBIG ("File too large")
        // instead of killing the child. That gives the writer a chance to report it.
        signal(SIGXFSZ, SIG_IGN);
        // The limit is 300 KiB, about twenty of these frames. More than two seconds of frames must
        // be accepted, because packets reach the file some frames after add.
        const rlimit limit{300 * 1024, 300 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        FilmWriter film;
        std::string error;
        if (!film.open(path, 160, 120, fps, error))
            return -2;
        for (int k = 0; k < 1000; ++k)
            if (!film.add(moving(k).frame(), error)) {
                if (FILE* f = fopen(reason_file.c_str(), "w")) {
                    fputs(error.c_str(), f);
                    fclose(f);
                }
                // The count of frames accepted before the failing add.
                return film.frames();
            }
        // Even 1000 frames did not reach the limit.
        return -3; // the limit was never reached
    });
    ASSERT_GT(accepted, 2 * fps);
    std::string reason(256, '\0');
    if (FILE* f = fopen(reason_file.c_str(), "r")) {
        // The reason string is cut back to the bytes actually read, which may be none if the child
        // wrote no reason file.
        reason.resize(fread(reason.data(), 1, reason.size(), f));
        fclose(f);
    }
    EXPECT_NE(reason.find("File too large"), std::string::npos) << reason;
    EXPECT_NE(reason.find(path), std::string::npos) << reason;

    const FilmProbe probe = probe_film(path);
    ASSERT_TRUE(probe.readable) << probe.errors;
    EXPECT_EQ(probe.codec, expected_codec());
    // The whole fragments of a second each, and what of the one being
    // written reached the file; at most the fragment in memory is lost.
    EXPECT_LE(probe.frames, accepted);
    EXPECT_GE(probe.frames, accepted - 2 * fps);
    EXPECT_GE(probe.frames, fps);
    EXPECT_EQ(probe.errors, "") << "the file ends with a whole fragment";
}

// What the writer says the file keeps after a failure is what a player
// finds there, to the frame: a failure in add or in finish cuts the file
// back to its whole fragments, and a file left with none is removed.
TEST(FilmWriter, WhatTheFileKeepsIsWhatAPlayerFinds) {
    // The frames of `moving` at 160x120 and 10 a second are about 15 KB
    // each; the file takes a fragment of ten when the eleventh frame's
    // packet comes, some four frames after the frame itself.
    struct Case {
        // A case pairs a file-size limit with a number of frames. It names the call that must fail
        // and the frames the file must keep.
        const char* what;
        long limit; // bytes; 0 for none
        int frames;
        const char* fails_in; // "add", "finish" or ""
        long kept;
    };
    // About 15 KB per frame makes 200 KiB roughly thirteen frames. That is room for the first
    // fragment of ten but not the second. 350 KiB takes two fragments; the third would only be
    // written by finish, which fails. Five frames fill no fragment, so only finish writes.
    const Case cases[] = {
        {"no room past the header", 1024, 30, "add", 0},
        {"room for one fragment", 200 * 1024, 30, "add", 10},
        {"room for all but the last fragment", 350 * 1024, 25, "finish", 20},
        {"a first fragment written only by finish", 1024, 5, "finish", 0},
        {"no limit", 0, 25, "", 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.path() + "/film.mp4";
        // Plain bytes in fixed arrays let the outcome cross the pipe in one write. A std::string
        // would carry a pointer that is meaningless in the parent.
        struct Outcome {
            char fails_in[8];
            long frames, kept;
            char said[200];
        };
        Outcome outcome{};
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        const pid_t child = fork();
        if (child == 0) {
            signal(SIGXFSZ, SIG_IGN);
            if (c.limit > 0) {
                const rlimit limit{rlim_t(c.limit), rlim_t(c.limit)};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            Outcome out{};
            FilmWriter film;
            std::string error;
            if (film.open(path, 160, 120, 10, error)) {
                // The loop stops at the first failing add. finish runs only when every add
                // succeeded.
                for (int k = 0; k < c.frames && !*out.fails_in; ++k)
                    if (!film.add(moving(k).frame(), error))
                        std::snprintf(out.fails_in, sizeof out.fails_in, "add");
                if (!*out.fails_in && !film.finish(error))
                    std::snprintf(out.fails_in, sizeof out.fails_in, "finish");
            } else {
                std::snprintf(out.fails_in, sizeof out.fails_in, "open");
            }
            out.frames = film.frames();
            // frames_in_file is what the writer reports the file still holds, and kept_in_file its
            // sentence about it. The sentence is cut to 199 characters by snprintf.
            out.kept = film.frames_in_file();
            std::snprintf(out.said, sizeof out.said, "%s", film.kept_in_file().c_str());
            _exit(::write(ends[1], &out, sizeof out) == sizeof out ? 0 : 3);
        }
        close(ends[1]);
        // A child that died before writing leaves nothing to read, so this fails.
        ASSERT_EQ(read(ends[0], &outcome, sizeof outcome), ssize_t(sizeof outcome));
        close(ends[0]);
        waitpid(child, nullptr, 0);

        EXPECT_STREQ(outcome.fails_in, c.fails_in);
        EXPECT_EQ(outcome.kept, c.kept);
        EXPECT_LE(outcome.kept, outcome.frames);
        // When nothing was kept, the file must be gone and the sentence must say so.
        if (outcome.kept == 0) {
            EXPECT_STREQ(outcome.said, "no frame reached the file, which is removed");
            EXPECT_FALSE(std::filesystem::exists(path));
            continue;
        }
        EXPECT_EQ(std::string(outcome.said), "the file holds the first " + std::to_string(c.kept) +
                                                 " frames, a playable film");
        const FilmProbe probe = probe_film(path);
        ASSERT_TRUE(probe.readable) << probe.errors;
        EXPECT_EQ(probe.frames, outcome.kept);
        EXPECT_EQ(probe.errors, "");
    }
}

TEST(FilmWriter, AFileThatCannotTakeTheHeaderIsNoFilmAndIsRemoved) {
    TempDir dir;
    const std::string path = dir.path() + "/empty.mp4";
    const std::string reason_file = dir.path() + "/reason.txt";
    const long opened = in_child([&]() -> long {
        signal(SIGXFSZ, SIG_IGN);
        std::string error;
        {
            FilmWriter film;
            // A soft limit of 0 refuses even the header. The hard limit stays infinite, so the
            // child can raise the soft limit again below.
            const rlimit limit{0, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &limit);
            if (film.open(path, 64, 48, 10, error))
                return 1;
        }
        // The writer is destroyed before the limit is raised. The reason file is written only
        // afterwards, since a zero limit would refuse that write too.
        const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &unlimited);
        if (FILE* f = fopen(reason_file.c_str(), "w")) {
            fputs(error.c_str(), f);
            fclose(f);
        }
        return 0;
    });
    EXPECT_EQ(opened, 0);
    // Only the reason file may remain; the failed film was removed.
    EXPECT_EQ(files_in(dir.path()), std::set<std::string>{"reason.txt"});
    EXPECT_EQ(slurp(reason_file), "cannot write to '" + path + "': File too large");
}

TEST(FilmWriter, AKilledWriterLeavesTheWholeSecondsWritten) {
    TempDir dir;
    const std::string path = dir.path() + "/killed.mp4";
    const int fps = 10;
    // Of 35 frames at 10 a second, three whole one-second fragments reach the file. The remaining
    // frames are lost with the process.
    in_child([&]() -> long {
        FilmWriter film;
        std::string error;
        if (film.open(path, 160, 120, fps, error))
            for (int k = 0; k < 35; ++k)
                film.add(moving(k).frame(), error);
        // No finish, no destructor: as a program that is killed.
        kill(getpid(), SIGKILL);
        return 0;
    });
    const FilmProbe probe = probe_film(path);
    ASSERT_TRUE(probe.readable) << probe.errors;
    EXPECT_EQ(probe.frames, 30);
    EXPECT_NEAR(probe.seconds, 3.0, 0.05);
}

} // namespace
