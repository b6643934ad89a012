#pragma once
// An archive read as the window shows it, saved to the files asked for and
// printed: what `archive` runs, and `carrier read` with a carrier file in
// place of the device.

#include "CtlContext.h"

#include <string>

namespace pimctl {

struct ArchiveRequest {
    std::string kind;           // daily or hourly
    bool diff = false;          // differences and totals
    int system = 1;
    std::string range = "all";  // a range choice of the archive page
    std::string from, to;       // YYYY-MM-DD, both or neither
    std::string out, csv, png, pngSize = "1200x800";
    bool outSet = false, csvSet = false, pngSet = false; // given, even empty
};

// The exit status; `unreal`: the records of a carrier file that could not
// be real, left out of the grid and the files.
int readArchive(CtlContext &ctx, const ArchiveRequest &rq, int &unreal);

} // namespace pimctl
