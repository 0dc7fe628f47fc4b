// The files one run of the simulator writes, checked before it starts: two
// outputs on one file would silently replace one another.
#pragma once

#include <string>

#include "tools/sim_options.h"

// The name of the k-th picture (from 1) in the --frames folder.
std::string frame_file_name(long k);

// Whether the run's outputs (--film, --png, --approaches, --save, the
// pictures of --frames, and standard output when it is a file) are files
// apart. Names are compared as the files they reach: relative names from
// the current folder, symbolic links followed, hard links by their inode,
// and a name inside the --frames folder that one of the run's frames takes
// counts as that frame. False with a message naming both options when two
// meet.
bool outputs_apart(const SimOptions& options, std::string& error);
