#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>

#include "core/updater/placement_intent.h"

namespace vantrell {

// The steps of a placement, in order; SetAside and Place once per file (with its index).
enum class PlacementStep { WriteIntent, SetAside, Place, Flush, RemoveStaging, RemoveIntent };

// Called before each step (tests inject a failure or a crash there).
using PlacementHook = std::function<void(PlacementStep step, std::size_t file)>;

// Moves the staged files of `intent` into `dest`: writes the intent to `intentFile`, makes the
// folders, sets each file that is replaced aside and moves each new file into place, flushes
// the folders, then removes the staging folder and, last, the intent. A failure before the
// files are flushed puts everything back (as recoverPlacement does) and throws ExtractError;
// should a set-aside file not go back, the staging folder and the intent stay and the reason
// names them.
void placeFiles(const std::filesystem::path& intentFile, const std::filesystem::path& dest,
                const PlacementIntent& intent, const PlacementHook& hook = {});

enum class Recovery {
    None,        // no placement was cut short
    Finished,    // every new file was there: the placement was finished
    RolledBack,  // the installation is as it was before the placement
};

// Looks for a placement cut short (its intent file left in `intentFile`) and settles it. When
// every new file is there, staged or in place, with its SHA-256, the placement is finished;
// otherwise, or when finishing fails, every set-aside file goes back and every new file and
// folder goes. The intent is removed last. Throws ExtractError when a set-aside file cannot go
// back, or the intent is damaged; the intent then stays for the next try.
Recovery recoverPlacement(const std::filesystem::path& intentFile,
                          const std::filesystem::path& dest);

}  // namespace vantrell
