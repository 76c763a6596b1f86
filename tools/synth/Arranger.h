#pragma once

#include <vector>

#include "tools/synth/AudioBuffer.h"

namespace synth {

// Lays voices out on a beat grid and mixes them down: a stereo echo and a room on sends,
// then bus glue and normalisation.
class Arranger {
public:
    Arranger(double bpm, double beats, double tailSeconds);

    double secondsPerBeat() const { return 60.0 / bpm_; }
    double seconds(double beats) const { return beats * secondsPerBeat(); }

    void place(const std::vector<double>& voice, double beat, double gain, double pan,
               double reverb = 0, double echo = 0);
    // The echo repeats every echoBeats, ping-ponging between the sides. The track is as long
    // as its beats: the tail (the last notes' release, echoes and room) is folded back onto
    // the start, so a track played again from the top goes round without a hush.
    AudioBuffer mixdown(double peak, double echoBeats, double echoFeedback);

private:
    AudioBuffer echo(double delayBeats, double feedback) const;
    static void glue(AudioBuffer& mix);

    double bpm_;
    size_t loopFrames_;
    AudioBuffer dry_;
    std::vector<double> reverbSend_;
    std::vector<double> echoSend_;
};

}  // namespace synth
