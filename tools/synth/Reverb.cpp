/*
 * Turns a mono send into two wet channels, each through eight parallel combs whose sum passes four
 * allpasses in series. Delay lines are local to a call, so every call starts from silence, and the
 * output is as long as the send: any tail beyond that is cut.
 */
#include "tools/synth/Reverb.h"

#include <array>

namespace synth {

namespace {

constexpr std::array<size_t, 8> kCombs = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<size_t, 4> kAllpasses = {556, 441, 341, 225};
// Extra frames on every right-channel delay line, so the two sides echo at different times and
// sound wide.
constexpr size_t kStereoSpread = 23;
constexpr double kInputGain = 0.015;

}  // namespace

Reverb::Reverb(double roomSize, double damping) : feedback_(roomSize), damping_(damping) {}

AudioBuffer Reverb::process(const std::vector<double>& send) const {
    AudioBuffer wet(send.size(), 2);
    wet.channel(0) = channel(send, 0);
    wet.channel(1) = channel(send, kStereoSpread);
    return wet;
}

std::vector<double> Reverb::channel(const std::vector<double>& send, size_t spread) const {
    std::vector<double> out(send.size(), 0.0);
    for (size_t length : kCombs) {
        std::vector<double> line(length + spread, 0.0);
        double store = 0;
        size_t at = 0;
        for (size_t i = 0; i < send.size(); ++i) {
            const double y = line[at];
            // A one-pole low-pass inside the loop dulls each repeat further; damping 0 leaves it
            // unfiltered. Echoes die away while the feedback stays below 1.
            store = y * (1 - damping_) + store * damping_;
            line[at] = send[i] * kInputGain + store * feedback_;
            if (++at == line.size()) at = 0;
            out[i] += y;
        }
    }
    for (size_t length : kAllpasses) {
        std::vector<double> line(length + spread, 0.0);
        size_t at = 0;
        for (double& v : out) {
            const double delayed = line[at];
            // An input of 1 into an empty line gives -1 at once, then 1, 0.5, 0.25 at each further
            // pass of the line.
            line[at] = v + delayed * 0.5;
            v = delayed - v;
            if (++at == line.size()) at = 0;
        }
    }
    return out;
}

}  // namespace synth
