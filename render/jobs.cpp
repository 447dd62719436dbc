// SPDX-License-Identifier: GPL-3.0-or-later
#include "jobs.h"

#include "cuecarry.h"
#include "newfile.h"
#include "source.h"
#include "tempo.h"
#include "wavwriter.h"

#include <beats/beatcarry.h>
#include <toolkit/atomicfile.h>
#include <toolkit/temporaries.h>

#include <rubberband/RubberBandStretcher.h>

#include <cerrno>
#include <cmath>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Render {

namespace {

using RubberBand::RubberBandStretcher;

constexpr sf_count_t Block = 8192;
// Where the peak is brought when it would pass full scale: a hair below, so that no sample of
// an integer format reaches the clipping point.
constexpr double ScaledPeak = 0.999;

// How the time of one variant is shared out, for the progress and its time left, as measured on
// a minute of stereo WAV: decoding to count and the study pass take about 1.5 %, the stretch
// itself 96 %, writing the WAV file the rest.
constexpr double CountEnd = 0.005, StudyEnd = 0.015, StretchEnd = 0.975;
// The least silence fed to the engine after the music (see stretchInto).
constexpr sf_count_t PadFrames = 8192;

bool exists(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

// Calls progress with from + (to - from) × part.
ProgressFunction stage(const ProgressFunction &progress, double from, double to)
{
    return [progress, from, to](double part) {
        if (progress)
            progress(from + (to - from) * part);
    };
}

// The stretched samples, interleaved floats, held in a scratch file of the target folder until
// their peak is known: a variant of a long music at a slow tempo is far too big for memory.
class Spool
{
public:
    explicit Spool(const QByteArray &folder)
        : m_fd(openScratch(folder))
        , m_error(m_fd < 0 ? errno : 0)
    {
    }
    ~Spool()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int error() const { return m_error; }
    bool append(const float *data, size_t count)
    {
        if (Toolkit::writeAll(m_fd, reinterpret_cast<const char *>(data),
                              qsizetype(count * sizeof(float))))
            return true;
        m_error = errno;
        return false;
    }
    // Reads count floats from offset (in floats); false on a short read.
    bool read(float *data, size_t count, off_t offset)
    {
        char *p = reinterpret_cast<char *>(data);
        size_t size = count * sizeof(float);
        off_t at = offset * off_t(sizeof(float));
        while (size > 0) {
            const ssize_t n = ::pread(m_fd, p, size, at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_error = n < 0 ? errno : EIO;
                return false;
            }
            p += n;
            at += n;
            size -= size_t(n);
        }
        return true;
    }

private:
    int m_fd;
    int m_error;
};

// One array per channel, as the stretcher takes and gives them.
struct Planar
{
    Planar(int channels, sf_count_t frames)
        : samples(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames)))
    {
        for (auto &channel : samples)
            pointers.push_back(channel.data());
    }
    std::vector<std::vector<float>> samples;
    std::vector<float *> pointers;
};

Failure spoolFailure(const QByteArray &target, int error)
{
    if (error == ENOSPC || error == EDQUOT)
        return Failure::of(Problem::DiskFull, target, error);
    return Failure::of(Problem::FolderUnwritable, Toolkit::folderOf(target), error);
}

// Reads source's blocks through once more and hands each to take(channels, frames, final),
// split into one array per channel, then pad frames of silence. At most frames frames are read,
// in case the file grew; a source cut short since it was measured ends where it ends.
template<typename Take>
Failure eachBlock(Source &source, sf_count_t frames, sf_count_t pad,
                  const std::atomic<bool> &cancel, const ProgressFunction &progress, Take take)
{
    const int channels = source.info().channels;
    std::vector<float> interleaved(size_t(Block * channels));
    Planar split(channels, Block);
    const double expected = double(frames + pad);
    sf_count_t read = 0, done = 0;
    for (;;) {
        if (cancel.load())
            return Failure::of(Problem::Cancelled, source.path());
        sf_count_t n = 0;
        if (read < frames)
            n = qMax<sf_count_t>(source.read(interleaved.data(), qMin(Block, frames - read)), 0);
        if (n > 0) {
            for (sf_count_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    split.samples[size_t(c)][size_t(i)] = interleaved[size_t(i * channels + c)];
            read += n;
        } else {
            read = frames;
            n = qMin(Block, pad);
            pad -= n;
            for (auto &channel : split.samples)
                std::fill(channel.begin(), channel.begin() + n, 0.0f);
        }
        done += n;
        const bool final = read >= frames && pad == 0;
        if (Failure f = take(split.pointers.data(), size_t(n), final); !f.ok())
            return f;
        progress(qMin(1.0, double(done) / expected));
        if (final)
            return {};
    }
}

// Writes the spooled samples into the WAV file, scaled by gain, and flushes it.
Failure writeSpool(Spool &spool, sf_count_t frames, WavWriter &wav, int channels, double gain,
                   const std::atomic<bool> &cancel, const ProgressFunction &progress,
                   const QByteArray &target)
{
    if (Failure f = wav.open(); !f.ok())
        return f;
    std::vector<float> block(size_t(Block * channels));
    for (sf_count_t done = 0; done < frames;) {
        if (cancel.load())
            return Failure::of(Problem::Cancelled, target);
        const sf_count_t n = qMin(Block, frames - done);
        if (!spool.read(block.data(), size_t(n * channels), off_t(done * channels)))
            return spoolFailure(target, spool.error());
        if (gain != 1.0)
            for (float &s : block)
                s = float(s * gain);
        if (Failure f = wav.write(block.data(), n); !f.ok())
            return f;
        done += n;
        progress(double(done) / double(frames));
    }
    return wav.finish();
}

// Opens the source for a new file at target, which must not exist yet, and decodes it once to
// count its frames and find its peak; progress covers that first pass.
Failure openAndMeasure(Source &source, Source::Measure &measured, const QByteArray &sourcePath,
                       const QByteArray &target, bool stretched, const std::atomic<bool> &cancel,
                       const ProgressFunction &progress)
{
    if (exists(target))
        return Failure::of(Problem::TargetExists, target, EEXIST);
    if (Failure f = source.open(sourcePath); !f.ok())
        return f;
    if (Failure f = checkRenderable(source.info(), sourcePath, stretched); !f.ok())
        return f;
    return source.measure(measured, cancel, progress);
}

// Rubber Band's words go nowhere: what went wrong reaches the user as a Failure of ours.
class SilentLogger : public RubberBandStretcher::Logger
{
public:
    void log(const char *) override { }
    void log(const char *, double) override { }
    void log(const char *, double, double) override { }
};

std::shared_ptr<RubberBandStretcher::Logger> engineLogger()
{
    static const auto logger = std::make_shared<SilentLogger>();
    return logger;
}

} // namespace

Failure checkRenderable(const SF_INFO &info, const QByteArray &path, bool stretched)
{
    if (info.channels > MaxChannels)
        return Failure::of(Problem::TooManyChannels, path);
    if (stretched && (info.samplerate < MinRate || info.samplerate > MaxRate))
        return Failure::of(Problem::RateOutOfRange, path);
    return {};
}

sf_count_t variantFrames(sf_count_t sourceFrames, int percent)
{
    return (sourceFrames * 100 + percent / 2) / percent;
}

namespace {

// Stretches the measured source into wav (opened here, written whole and flushed, not yet under
// its name). The samples wait in a scratch file that is gone when this returns.
Failure stretchInto(Source &source, sf_count_t sourceFrames, int percent, WavWriter &wav,
                    const QByteArray &target, const std::atomic<bool> &cancel,
                    const ProgressFunction &progress)
{
    const SF_INFO info = source.info();
    const int channels = info.channels;
    const sf_count_t wanted = variantFrames(sourceFrames, percent);
    // Silence after the music lets the engine's last windows reach past its end; the variant
    // is then cut at its exact length.
    const sf_count_t pad = qMax<sf_count_t>(PadFrames, info.samplerate / 4);

    RubberBandStretcher stretcher(size_t(info.samplerate), size_t(channels), engineLogger(),
                                  RubberBandStretcher::OptionProcessOffline
                                      | RubberBandStretcher::OptionEngineFiner
                                      | RubberBandStretcher::OptionChannelsTogether,
                                  100.0 / percent);
    // Unknown options are ignored silently: make sure the finer engine is the one at work.
    if (stretcher.getEngineVersion() != 3)
        return Failure::of(Problem::EngineNotR3, target);
    stretcher.setExpectedInputDuration(size_t(sourceFrames + pad));
    stretcher.setMaxProcessSize(size_t(Block));

    Spool spool(Toolkit::folderOf(target));
    if (spool.error())
        return spoolFailure(target, spool.error());

    Failure studied =
        eachBlock(source, sourceFrames, pad, cancel, stage(progress, CountEnd, StudyEnd),
                  [&](float *const *in, size_t n, bool final) {
                      stretcher.study(in, n, final);
                      return Failure();
                  });
    if (!studied.ok())
        return studied;
    if (Failure f = source.rewind(); !f.ok())
        return f;

    Planar out(channels, Block);
    std::vector<float> interleaved(size_t(Block * channels));
    sf_count_t written = 0;
    double peak = 0;
    // Spools the first n frames of out.
    auto keep = [&](sf_count_t n) {
        for (sf_count_t i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) {
                const float s = out.samples[size_t(c)][size_t(i)];
                interleaved[i * size_t(channels) + size_t(c)] = s;
                peak = qMax(peak, double(std::fabs(s)));
            }
        if (!spool.append(interleaved.data(), size_t(n * channels)))
            return false;
        written += n;
        return true;
    };
    // Takes what the stretcher has ready, up to the variant's length; after the final block,
    // everything until it says -1 (with threads of its own, 0 only means "not yet").
    auto drain = [&](bool final) {
        for (;;) {
            const int available = stretcher.available();
            if (available < 0)
                return true;
            if (available == 0) {
                if (!final)
                    return true;
                std::this_thread::yield();
                continue;
            }
            const sf_count_t n = sf_count_t(stretcher.retrieve(
                out.pointers.data(), size_t(qMin<sf_count_t>(available, Block))));
            if (!keep(qMin(n, wanted - written)))
                return false;
        }
    };
    Failure stretched =
        eachBlock(source, sourceFrames, pad, cancel, stage(progress, StudyEnd, StretchEnd),
                  [&](float *const *in, size_t n, bool final) {
                      stretcher.process(in, n, final);
                      return drain(final) ? Failure() : spoolFailure(target, spool.error());
                  });
    if (!stretched.ok())
        return stretched;
    // Should the engine give less than the length, the rest is the silence it was fed.
    for (auto &channel : out.samples)
        std::fill(channel.begin(), channel.end(), 0.0f);
    while (written < wanted)
        if (!keep(qMin(Block, wanted - written)))
            return spoolFailure(target, spool.error());

    const double gain = peak > 1.0 ? ScaledPeak / peak : 1.0;
    return writeSpool(spool, written, wav, channels, gain, cancel, stage(progress, StretchEnd, 1.0),
                      target);
}

} // namespace

Failure renderVariant(const QByteArray &sourcePath, const QByteArray &target, int percent,
                      const std::atomic<bool> &cancel, const ProgressFunction &progress)
{
    if (percent < MinPercent || percent > MaxPercent)
        return Failure::of(Problem::TempoOutOfRange, target);
    Source source;
    Source::Measure measured;
    if (Failure f = openAndMeasure(source, measured, sourcePath, target, true, cancel,
                                   stage(progress, 0, CountEnd));
        !f.ok())
        return f;
    // Shorter than the engine's windows, a music comes out as a murmur of itself.
    if (measured.frames * 1000 < sf_count_t(MinSourceMs) * source.info().samplerate)
        return Failure::of(Problem::SourceTooShort, sourcePath);

    Toolkit::removeStaleTemporaries(Toolkit::folderOf(target));
    // The cue file first: the variant is made whole, its cue file with it, or not at all.
    CueCarry cue;
    if (Failure f = cue.prepare(sourcePath, target, percent); !f.ok())
        return f;
    // The beat file comes along when it can; without it the variant's beats are found again.
    Beats::BeatCarry beats;
    beats.prepare(sourcePath, target, percent);
    WavWriter wav(target, wavFormatFor(source.info()), source.info().samplerate,
                  source.info().channels);
    if (Failure f = stretchInto(source, measured.frames, percent, wav, target, cancel, progress);
        !f.ok())
        return f;
    // A cue file without its WAV file is never listed; the reverse would be a variant that
    // lost its captions.
    if (Failure f = cue.place(); !f.ok())
        return f;
    beats.place();
    if (Failure f = wav.place(); !f.ok()) {
        cue.undo();
        beats.undo();
        return f;
    }
    return {};
}

Failure importFile(const QByteArray &sourcePath, const QByteArray &target,
                   const std::atomic<bool> &cancel, const ProgressFunction &progress)
{
    // No listing shows a hidden file: ".flac" would make ".flac.wav", never seen again.
    if (target.mid(target.lastIndexOf('/') + 1).startsWith('.'))
        return Failure::of(Problem::ImportHidden, sourcePath);
    Source source;
    Source::Measure measured;
    if (Failure f = openAndMeasure(source, measured, sourcePath, target, false, cancel,
                                   stage(progress, 0, 0.5));
        !f.ok())
        return f;
    const SF_INFO info = source.info();
    const int format = wavFormatFor(info);
    // A decoded MP3 or a float file can pass full scale: a WAV of integers would not hold that.
    const double gain =
        isIntegerFormat(format) && measured.peak > 1.0 ? ScaledPeak / measured.peak : 1.0;
    WavWriter wav(target, format, info.samplerate, info.channels);
    if (Failure f = wav.open(); !f.ok())
        return f;
    // Doubles: every integer format up to 32 bits passes through unchanged.
    std::vector<double> block(size_t(Block * info.channels));
    const ProgressFunction copying = stage(progress, 0.5, 1.0);
    for (sf_count_t done = 0; done < measured.frames;) {
        if (cancel.load())
            return Failure::of(Problem::Cancelled, target);
        const sf_count_t n = source.read(block.data(), qMin(Block, measured.frames - done));
        if (n <= 0)
            return Failure::of(Problem::SourceReadFailed, sourcePath);
        if (gain != 1.0)
            for (double &s : block)
                s *= gain;
        if (Failure f = wav.write(block.data(), n); !f.ok())
            return f;
        done += n;
        copying(double(done) / double(measured.frames));
    }
    return wav.commit();
}

QByteArray importTarget(const QByteArray &source, const QByteArray &folder)
{
    const QByteArray name = source.mid(source.lastIndexOf('/') + 1);
    const qsizetype dot = name.lastIndexOf('.');
    return folder + (dot > 0 ? name.left(dot) : name) + ".wav";
}

} // namespace Render
