#pragma once

#include <functional>

namespace oa {

// What a long run tells its caller (how far it is), and how the caller stops it. A run that is stopped
// ends at a point where nothing is half done, and says what it kept.
struct RunWatch {
    std::function<void(int done, int total)> progress;
    std::function<bool()> stopped;

    void Tell(int done, int total) const {
        if (progress) progress(done, total);
    }
    bool Stopped() const { return stopped && stopped(); }
};

}  // namespace oa
