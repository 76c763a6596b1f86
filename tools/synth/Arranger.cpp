/*
 * Collects voices in a dry stereo buffer and two mono send buffers of the same length, then mixes
 * them into a loop. place() only adds to these buffers; mixdown() works on copies, renders echo
 * and reverb from the sends, folds the tail onto the start and sets the final level.
 */
#include "tools/synth/Arranger.h"

#include <algorithm>
#include <cmath>

#include "tools/synth/Biquad.h"
#include "tools/synth/Reverb.h"

namespace synth {

namespace {

size_t framesOf(double seconds) {
    return static_cast<size_t>(std::max(0.0, seconds) * kSampleRate);
}

void mixInto(std::vector<double>& out, const std::vector<double>& voice, size_t at, double gain) {
    const size_t n = at < out.size() ? std::min(voice.size(), out.size() - at) : 0;
    for (size_t i = 0; i < n; ++i) out[at + i] += voice[i] * gain;
}

}  // namespace

// At 120 bpm, 8 beats and a 2 s tail give a loop of 176400 frames in buffers of 264600. The sends
// take their length from dry_, which must stay declared before them.
Arranger::Arranger(double bpm, double beats, double tailSeconds)
    : bpm_(bpm),
      loopFrames_(framesOf(beats * 60.0 / bpm)),
      dry_(framesOf(beats * 60.0 / bpm + tailSeconds), 2),
      reverbSend_(dry_.frames(), 0.0),
      echoSend_(dry_.frames(), 0.0) {}

void Arranger::place(const std::vector<double>& voice, double beat, double gain, double pan,
                     double reverb, double echo) {
    const size_t at = framesOf(seconds(beat));
    dry_.add(voice, at, gain, pan);
    if (reverb > 0) mixInto(reverbSend_, voice, at, gain * reverb);
    if (echo > 0) mixInto(echoSend_, voice, at, gain * echo);
}

AudioBuffer Arranger::echo(double delayBeats, double feedback) const {
    AudioBuffer wet(dry_.frames(), 2);
    // At least one frame, since each repeat reads output that is already written.
    const size_t delay = std::max<size_t>(1, framesOf(seconds(delayBeats)));
    std::vector<double>& left = wet.channel(0);
    std::vector<double>& right = wet.channel(1);
    // Each repeat is a little darker than the last, like tape.
    Biquad darkL = Biquad::lowpass(3500);
    Biquad darkR = Biquad::lowpass(3500);
    for (size_t i = delay; i < wet.frames(); ++i) {
        // Only the left side takes the send; at feedback 0.5, before filtering, repeats come left
        // at 1, right at 0.5, left at 0.25.
        left[i] = darkL.process(echoSend_[i - delay] + feedback * right[i - delay]);
        right[i] = darkR.process(feedback * left[i - delay]);
    }
    return wet;
}

void Arranger::glue(AudioBuffer& mix) {
    // Rounds off the drum peaks a little so the whole track can sit louder.
    mix.normalise(1.0);
    // Dividing by tanh(drive) keeps an input of 1 at 1, while 0.5 comes out near 0.72.
    const double drive = 1.6;
    for (int32_t c = 0; c < mix.channels(); ++c) {
        Biquad rumble = Biquad::highpass(28);
        for (double& v : mix.channel(c))
            v = std::tanh(rumble.process(v) * drive) / std::tanh(drive);
    }
}

AudioBuffer Arranger::mixdown(double peak, double echoBeats, double echoFeedback) {
    AudioBuffer mix = dry_;
    const AudioBuffer echoes = echo(echoBeats, echoFeedback);
    std::vector<double> send = reverbSend_;
    for (int32_t c = 0; c < 2; ++c) {
        mixInto(mix.channel(c), echoes.channel(c), 0, 1.0);
        mixInto(send, echoes.channel(c), 0, 0.3);
    }
    const AudioBuffer room = Reverb(0.82, 0.35).process(send);
    for (int32_t c = 0; c < 2; ++c) mixInto(mix.channel(c), room.channel(c), 0, 1.0);
    // Folding comes before glue() because the overlapped tail can raise peaks that the saturation
    // and normalising must see.
    mix.wrap(loopFrames_);
    glue(mix);
    // The first start comes out of silence; at the seam this short ramp goes unheard.
    mix.fade(0.005, 0);
    mix.normalise(peak);
    return mix;
}

}  // namespace synth
