// A film of pictures: frames of plain pixels encoded into an MP4 file with
// FFmpeg's libraries, for the window's recording and the simulator's --film.
// No toolkit here, so that anything holding pixels can feed it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// How the bytes of a frame's pixel hold its colours.
enum class PixelLayout {
    Rgb,  // 3 bytes R, G, B (a wxImage's data)
    Rgba, // 4 bytes R, G, B, A; alpha ignored
    Bgrx, // 4 bytes B, G, R, unused: a little-endian 0x00RRGGBB word, the
          // layout of RasterCanvas and Cairo's RGB24
};

// One picture: rows top to bottom, `stride` bytes apart.
struct FilmFrame {
    const std::uint8_t* bytes = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    PixelLayout layout = PixelLayout::Rgb;
};

// A frame of packed RGB rows, as an image of the toolkit holds them.
inline FilmFrame rgb_frame(const std::uint8_t* bytes, int width, int height) {
    return {bytes, width, height, width * 3, PixelLayout::Rgb};
}

class FilmWriter {
public:
    FilmWriter();
    // Finishes a film still open: a program that ends keeps its film.
    ~FilmWriter();
    FilmWriter(const FilmWriter&) = delete;
    FilmWriter& operator=(const FilmWriter&) = delete;

    // Starts a film of width x height pixels at fps frames per second at
    // path (replacing a file there). The path is a file's name and nothing
    // else: "pipe:1" or "tcp://host" name files too, never FFmpeg's
    // protocols, and only a regular file is written. H.264 needs even
    // sizes: an odd width or height gets one black column or row more.
    // False with a reason in plain words when no encoder is there or the
    // file cannot be made; nothing is written at path before the encoder is
    // ready.
    // `encoder` names an FFmpeg encoder to use instead of the best one.
    bool open(const std::string& path, int width, int height, int fps, std::string& error,
              const std::string& encoder = "");

    // Encodes one frame. A frame of another size than the film's is centred
    // on it, cropped where it is larger and on black where it is smaller.
    // False with a reason when the file cannot take it (a full disk, a file
    // size limit): the film is then closed, and further frames are refused
    // with the same reason. What the file keeps is frames_in_file().
    bool add(const FilmFrame& frame, std::string& error);

    // Encodes the frames the encoder still holds and closes the file. False
    // with a reason when that fails (frames_in_file() says what the file
    // keeps); a film never opened or finished before finishes at once.
    bool finish(std::string& error);

    // Between a successful open and finish, with nothing failed.
    bool is_open() const;
    // The frames add took.
    long frames() const;
    // The frames in the file as a playable film: after a successful finish
    // all of them. After a failure, those of the whole fragments (a second
    // each) written before it: the file is cut back to them, and removed
    // when there are none. While writing, those in the file so far.
    long frames_in_file() const;
    // What frames_in_file() means for the user, for a message after a
    // failure: "the file holds the first 30 frames, a playable film".
    std::string kept_in_file() const;
    double seconds() const;
    int width() const;
    int height() const;
    int fps() const;
    // "libx264" or the encoder used in its place.
    std::string codec() const;

    // The encoder films get on this machine: libx264 where FFmpeg carries
    // it, else MPEG-4 part 2; empty when neither is there.
    static std::string available_codec();

private:
    struct State;
    std::unique_ptr<State> state_;
};
