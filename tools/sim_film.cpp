/*
 * Writes a run's pictures to the outputs the options name: numbered PNG files in a folder, a film
 * through FilmWriter, or both. begin must run first, to make the folder and open the film. add
 * then passes each picture to every output, and finish closes the film. Each failure rewrites
 * error so that it names the file or folder and, for the film, what the file still keeps.
 */
#include "tools/sim_film.h"

#include <filesystem>
#include <system_error>

#include "render/picture.h"
#include "tools/sim_outputs.h"

bool SimFilm::begin(std::string& error) {
    if (!options_.frames_dir.empty()) {
        std::error_code made;
        std::filesystem::create_directories(options_.frames_dir, made);
        if (made) {
            error = "cannot make the folder '" + options_.frames_dir + "': " + made.message();
            return false;
        }
    }
    if (!options_.film_file.empty() &&
        !film_.open(options_.film_file, options_.width, options_.height, options_.fps, error)) {
        error = "cannot make the film '" + options_.film_file + "': " + error;
        return false;
    }
    return true;
}

bool SimFilm::add(const wxImage& picture, std::string& error) {
    if (!options_.frames_dir.empty()) {
        const std::string path =
            (std::filesystem::path(options_.frames_dir) / frame_file_name(frames_ + 1)).string();
        if (!save_png(picture, path, error)) {
            error = "cannot write the picture '" + path + "': " + error;
            return false;
        }
    }
    if (!options_.film_file.empty()) {
        const FilmFrame frame =
            rgb_frame(picture.GetData(), picture.GetWidth(), picture.GetHeight());
        if (!film_.add(frame, error)) {
            // The writer's reason names the file.
            error = "the film stops after " + std::to_string(frames_) + " frames: " + error + "; " +
                    film_.kept_in_file();
            return false;
        }
    }
    // The count grows only after every output took the picture, so "stops after N frames" counts
    // only pictures written in full.
    ++frames_;
    return true;
}

bool SimFilm::finish(std::string& error) {
    if (film_.finish(error))
        return true;
    error = "cannot finish the film '" + options_.film_file + "': " + error + "; " +
            film_.kept_in_file();
    return false;
}
