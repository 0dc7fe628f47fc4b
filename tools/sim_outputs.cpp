#include "tools/sim_outputs.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Where name leads: an absolute path with every link on the way followed
// (one that leads nowhere too: a write through it makes its target) and
// "." and ".." resolved. Links that go round in circles stop after 40.
fs::path file_reached(const std::string& name) {
    std::error_code ignored;
    fs::path path = fs::absolute(name, ignored);
    for (int hops = 0; hops < 40; ++hops) {
        const fs::path folder = fs::weakly_canonical(path.parent_path(), ignored);
        path = (folder / path.filename()).lexically_normal();
        if (!fs::is_symlink(fs::symlink_status(path, ignored)))
            break;
        const fs::path target = fs::read_symlink(path, ignored);
        path = target.is_absolute() ? target : folder / target;
    }
    return path;
}

struct Output {
    std::string option; // "--png 'x.png'", as the message names it
    fs::path path;
};

bool same_file(const fs::path& a, const fs::path& b) {
    if (a == b)
        return true;
    // Hard links: two names, one inode.
    struct stat one {
    }, other{};
    return ::stat(a.c_str(), &one) == 0 && ::stat(b.c_str(), &other) == 0 &&
           one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// The number of the frame `name` is, when it is the name of one of the
// first `count` frames; 0 otherwise.
long frame_number(const std::string& name, long count) {
    if (name.size() <= 10 || name.rfind("frame-", 0) != 0 ||
        name.compare(name.size() - 4, 4, ".png") != 0)
        return 0;
    long k = 0;
    for (std::size_t i = 6; i < name.size() - 4; ++i) {
        if (name[i] < '0' || name[i] > '9' || k > count)
            return 0;
        k = k * 10 + (name[i] - '0');
    }
    return k >= 1 && k <= count && frame_file_name(k) == name ? k : 0;
}

} // namespace

std::string frame_file_name(long k) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06ld.png", k);
    return name;
}

bool outputs_apart(const SimOptions& options, std::string& error) {
    std::vector<Output> outputs;
    const struct {
        const char* option;
        const std::string& name;
    } named[] = {{"--film", options.film_file},
                 {"--png", options.png_file},
                 {"--approaches", options.approaches_file},
                 {"--save", options.save_file}};
    for (const auto& n : named)
        if (!n.name.empty())
            outputs.push_back({std::string(n.option) + " '" + n.name + "'", file_reached(n.name)});
    // Standard output as a file: the states go there while the run lasts.
    struct stat out {};
    if (::fstat(STDOUT_FILENO, &out) == 0 && S_ISREG(out.st_mode)) {
        for (const Output& o : outputs) {
            struct stat there {};
            if (::stat(o.path.c_str(), &there) == 0 && there.st_dev == out.st_dev &&
                there.st_ino == out.st_ino) {
                error = o.option + " and standard output name the same file";
                return false;
            }
        }
    }
    for (std::size_t i = 0; i < outputs.size(); ++i)
        for (std::size_t j = i + 1; j < outputs.size(); ++j)
            if (same_file(outputs[i].path, outputs[j].path)) {
                error = outputs[i].option + " and " + outputs[j].option + " name the same file";
                return false;
            }
    if (options.frames_dir.empty())
        return true;
    const std::string frames = "--frames '" + options.frames_dir + "'";
    const fs::path folder = file_reached(options.frames_dir);
    const long every = options.every > 0 ? options.every : 1;
    const long count = 1 + options.steps / every;
    for (const Output& o : outputs) {
        if (same_file(o.path, folder)) {
            error = o.option + " and " + frames + " name the same file";
            return false;
        }
        const long k = frame_number(o.path.filename().string(), count);
        if (k > 0 && same_file(o.path.parent_path(), folder)) {
            error = o.option + " and " + frames + " name the same file (frame " +
                    std::to_string(k) + ")";
            return false;
        }
    }
    return true;
}
