/*
 * Writes the snapshot through writeFileAtomically and uses failing_ to remember between calls
 * whether the last write failed, so a run of failures gives two reports.
 */
#include "core/runtime/snapshot_file.h"

#include <exception>

#include "core/base/atomic_file.h"

namespace vantrell {

void SnapshotFile::write(std::string_view content) {
    try {
        writeFileAtomically(path_, content);
    } catch (const std::exception& e) {
        if (!failing_) report_(e.what());
        failing_ = true;
        return;
    }
    if (failing_) report_("the snapshot is written again: " + path_.string());
    failing_ = false;
}

}  // namespace vantrell
