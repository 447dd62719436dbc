// SPDX-License-Identifier: GPL-3.0-or-later
#include "resample.h"

#include <samplerate.h>

#include <cmath>

namespace CountIn {

// Converts the whole buffer in a single src_simple() call: out is sized above the expected length,
// filled, then cut to the number of samples the converter reports.
QString resample(const std::vector<float> &in, int fromRate, int toRate, std::vector<float> &out)
{
    // Emptied before in is read, so the two must be different vectors.
    out.clear();
    if (fromRate == toRate || in.empty()) {
        out = in;
        return QString();
    }
    const double ratio = double(toRate) / double(fromRate);
    // Rounded up, with 16 samples to spare: 1000 samples from 22050 to 48000 Hz get 2177 + 16 =
    // 2193 places.
    out.resize(size_t(std::ceil(double(in.size()) * ratio)) + 16);
    SRC_DATA data{};
    data.data_in = in.data();
    data.data_out = out.data();
    data.input_frames = long(in.size());
    data.output_frames = long(out.size());
    data.src_ratio = ratio;
    data.end_of_input = 1;
    const int error = src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 1);
    if (error != 0) {
        out.clear();
        return QStringLiteral("la conversion de fréquence a échoué (%1)")
            .arg(QString::fromUtf8(src_strerror(error)));
    }
    out.resize(size_t(data.output_frames_gen));
    return QString();
}

} // namespace CountIn
