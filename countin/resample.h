// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <vector>

namespace CountIn {

// Brings a short mono sound from one rate to another with libsamplerate's medium sinc converter
// (121 dB, 90 % of the band: espeak-ng's voice stops below that band's edge at 22050 Hz), in
// one pass (a word or a click, not a stream): about in.size() × to / from samples, aligned with
// the input (the converter's delay is taken out). The same samples when the rates are equal. An
// empty message on success, else libsamplerate's words in French.
QString resample(const std::vector<float> &in, int fromRate, int toRate, std::vector<float> &out);

} // namespace CountIn
