#pragma once

namespace synth {

// Second-order filter with the usual audio-cookbook responses. The set* calls keep the state,
// so a filter can sweep while it runs.
class Biquad {
public:
    static Biquad lowpass(double freq, double q = 0.7071);
    static Biquad highpass(double freq, double q = 0.7071);
    static Biquad bandpass(double freq, double q);

    void setLowpass(double freq, double q = 0.7071);
    void setHighpass(double freq, double q = 0.7071);
    void setBandpass(double freq, double q);
    double process(double x);

private:
    struct Shape {
        double cosW;
        double alpha;
    };
    static Shape shape(double freq, double q);
    void set(double b0, double b1, double b2, double a0, double a1, double a2);

    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

}  // namespace synth
