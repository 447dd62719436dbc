// SPDX-License-Identifier: GPL-3.0-or-later
#include "wavdecoder.h"

#include <toolkit/systemerror.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Audio {

namespace {

// libsndfile reads through these, on our own descriptor and with our own offset, so that a
// second handle on the same file (see reopen) never moves the first one's reading point.
struct Io
{
    int fd = -1;
    // The reading point of this handle alone: ioRead() passes it to pread(), which leaves the
    // descriptor's shared offset untouched.
    sf_count_t pos = 0;
    int error = 0; // errno of the last read the system refused; libsndfile only sees less data
};

sf_count_t ioLength(void *user)
{
    struct stat st;
    return ::fstat(static_cast<Io *>(user)->fd, &st) == 0 ? sf_count_t(st.st_size) : -1;
}

sf_count_t ioSeek(sf_count_t offset, int whence, void *user)
{
    Io *io = static_cast<Io *>(user);
    sf_count_t base = 0;
    if (whence == SEEK_CUR)
        base = io->pos;
    else if (whence == SEEK_END)
        base = ioLength(user);
    // A negative base is a failed ioLength(). A refused seek leaves pos as it was; a target past
    // the end is accepted, and reads there give 0 bytes.
    if (base < 0 || base + offset < 0)
        return -1;
    io->pos = base + offset;
    return io->pos;
}

// Loops until count bytes are there, because pread() may give fewer. It stops at the end of the
// file or on an error and returns what it has so far; the cause of an error stays in io->error, as
// the return value cannot carry it.
sf_count_t ioRead(void *ptr, sf_count_t count, void *user)
{
    Io *io = static_cast<Io *>(user);
    sf_count_t done = 0;
    while (done < count) {
        const ssize_t n =
            ::pread(io->fd, static_cast<char *>(ptr) + done, size_t(count - done), off_t(io->pos));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            io->error = errno;
        if (n <= 0)
            break;
        done += n;
        io->pos += n;
    }
    return done;
}

sf_count_t ioWrite(const void *, sf_count_t, void *)
{
    return 0;
}

sf_count_t ioTell(void *user)
{
    return static_cast<Io *>(user)->pos;
}

// The order is fixed by libsndfile's struct: length, seek, read, write, tell.
SF_VIRTUAL_IO virtualIo = {ioLength, ioSeek, ioRead, ioWrite, ioTell};

bool isWaveType(int format)
{
    const int major = format & SF_FORMAT_TYPEMASK;
    return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64;
}

// Chooses how samples are decoded, by the encoding in the file. Floats hold 24-bit samples
// exactly, while 32-bit integers and doubles are rounded to fit. The default takes 8-bit and
// 16-bit PCM and the compressed encodings too.
SampleKind kindOf(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
        return SampleKind::Float;
    default:
        return SampleKind::Int16;
    }
}

} // namespace

// libsndfile keeps the address of io for as long as file is open, so both live in one heap object
// that is never copied or moved; only the pointer to it changes hands. The descriptor in io is
// borrowed: the decoder closes it, not the handle.
struct WavDecoder::Handle
{
    Io io;
    SNDFILE *file = nullptr;
    ~Handle()
    {
        if (file)
            sf_close(file);
    }
};

WavDecoder::WavDecoder() = default;

WavDecoder::~WavDecoder()
{
    close();
}

bool WavDecoder::isOpen() const
{
    return m_handle != nullptr;
}

void WavDecoder::close()
{
    // The handle goes first, since its callbacks use the descriptor closed next.
    m_handle.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_frames = 0;
    m_next = 0;
    m_format = {};
    m_readError.clear();
    m_systemError = 0;
}

void WavDecoder::open(const QByteArray &path)
{
    close();
    // O_NONBLOCK: a fifo given as a WAV file must not hang the opening.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        throw OpenFailure{Toolkit::frenchCauseSentence(errno, Toolkit::Access::Read)};
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        // Kept aside because ::close() may overwrite errno.
        const int error = errno;
        ::close(fd);
        throw OpenFailure{Toolkit::frenchCauseSentence(error, Toolkit::Access::Read)};
    }
    QString refusal;
    if (S_ISDIR(st.st_mode))
        refusal = QStringLiteral("C'est un dossier, pas un fichier son.");
    else if (!S_ISREG(st.st_mode))
        refusal = QStringLiteral("Ce n'est pas un fichier ordinaire.");
    else if (st.st_size == 0)
        refusal = QStringLiteral("Le fichier est vide.");
    // m_fd does not hold the descriptor yet, so it has to be closed by hand on this path.
    if (!refusal.isEmpty()) {
        ::close(fd);
        throw OpenFailure{refusal};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // From here on close() releases the descriptor, and each later failure calls it before
    // throwing, so a failed open leaves the decoder closed.
    m_fd = fd;

    auto handle = std::make_unique<Handle>();
    handle->io.fd = fd;
    SF_INFO info{};
    handle->file = sf_open_virtual(&virtualIo, SFM_READ, &info, &handle->io);
    if (!handle->file) {
        // With no handle to ask, sf_error(nullptr) tells why the last opening failed.
        const int error = sf_error(nullptr);
        close();
        switch (error) {
        case SF_ERR_UNRECOGNISED_FORMAT:
            throw OpenFailure{QStringLiteral("Ce n'est pas un fichier son WAV.")};
        case SF_ERR_SYSTEM:
            throw OpenFailure{QStringLiteral("Le fichier n'a pas pu être lu.")};
        case SF_ERR_UNSUPPORTED_ENCODING:
            throw OpenFailure{
                QStringLiteral("Ce fichier WAV est codé d'une façon que le lecteur ne sait "
                               "pas lire.")};
        default:
            // Every other refusal of libsndfile is about the header's contents.
            throw OpenFailure{QStringLiteral("Ce fichier WAV est endommagé ou incomplet.")};
        }
    }
    if (!isWaveType(info.format)) {
        SF_FORMAT_INFO major{};
        major.format = info.format & SF_FORMAT_TYPEMASK;
        // Looks up libsndfile's own name for the type, for the sentence shown to the user; name
        // stays null when it knows none.
        sf_command(handle->file, SFC_GET_FORMAT_INFO, &major, sizeof major);
        const QString name =
            major.name ? QString::fromUtf8(major.name) : QStringLiteral("d'un autre type");
        close();
        throw OpenFailure{QStringLiteral("C'est un fichier %1, pas un fichier WAV.").arg(name)};
    }
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 0) {
        close();
        throw OpenFailure{QStringLiteral("Ce fichier WAV est endommagé ou incomplet.")};
    }
    // lengthMs() returns an int, so the length must fit in one: 2,147,483,647 ms is about 596.5
    // hours.
    if (info.frames * 1000 / info.samplerate > INT_MAX) {
        close();
        throw OpenFailure{QStringLiteral("Ce fichier est trop long : plus de 596 heures.")};
    }
    // The members are filled only once every check has passed.
    m_handle = std::move(handle);
    m_frames = info.frames;
    m_format = {info.samplerate, info.channels, kindOf(info.format)};
    m_canSeek = info.seekable != 0;
    m_next = 0;
}

int WavDecoder::lengthMs() const
{
    // Rounds down: 44,099 frames at 44,100 Hz give 999 ms.
    return m_format.rate > 0 ? int(m_frames * 1000 / m_format.rate) : 0;
}

int64_t WavDecoder::read(char *data, int64_t maxFrames)
{
    // At the end this returns 0 without setting an error, which is how a caller tells a normal end
    // from a failure.
    if (!m_handle || !m_handle->file || maxFrames <= 0 || m_next >= m_frames)
        return 0;
    // Never asks beyond the announced length, so getting nothing below means missing data or a
    // failed read.
    maxFrames = std::min(maxFrames, m_frames - m_next);
    // data must have room for maxFrames × bytesPerFrame() bytes and be aligned for its sample
    // type.
    const sf_count_t n = m_format.kind == SampleKind::Int16
        ? sf_readf_short(m_handle->file, reinterpret_cast<short *>(data), maxFrames)
        : sf_readf_float(m_handle->file, reinterpret_cast<float *>(data), maxFrames);
    if (n <= 0) {
        const int error = sf_error(m_handle->file);
        // The system's error comes first: libsndfile only saw less data and may report no error of
        // its own. Frames obtained before a failure are returned as a success, and a later call
        // that gets none gives the cause.
        m_systemError = m_handle->io.error;
        if (m_systemError != 0)
            m_readError = Toolkit::frenchCause(m_systemError, Toolkit::Access::Read);
        else
            m_readError = error != SF_ERR_NO_ERROR
                ? QStringLiteral("Le fichier n'a pas pu être lu : %1")
                      .arg(QString::fromUtf8(sf_strerror(m_handle->file)))
                : QStringLiteral("Les données du fichier s'arrêtent avant sa fin annoncée.");
        return 0;
    }
    m_next += n;
    return n;
}

bool WavDecoder::seek(int64_t frame)
{
    if (!m_handle)
        return false;
    // frames() itself is a valid target: the next read() then gives 0.
    frame = std::clamp<int64_t>(frame, 0, m_frames);
    if (frame == m_next)
        return true;
    if (m_canSeek) {
        if (sf_seek(m_handle->file, frame, SEEK_SET) == frame) {
            m_next = frame;
            return true;
        }
        // Some encodings (GSM 6.10) cannot seek: from now on read again from the start and skip.
        // A failed sf_seek may have left the handle anywhere, so start from a fresh one.
        m_canSeek = false;
        if (!reopen())
            return false;
    } else if (frame < m_next && !reopen()) {
        return false;
    }
    // Reached only without a working sf_seek: decodes and throws away frames up to the target.
    // Going forward continues from the current point; going back has reopened at 0. From 10,000 to
    // 12,000 skips 2,000 frames; from 10,000 to 8,000 decodes 4,096 and then 3,904 from the start.
    std::vector<char> scratch(size_t(4096) * size_t(m_format.bytesPerFrame()));
    while (m_next < frame) {
        // read() has set the error; m_next stays at the frame that was reached.
        if (read(scratch.data(), std::min<int64_t>(4096, frame - m_next)) == 0)
            return false;
    }
    return true;
}

bool WavDecoder::reopen()
{
    // Opens a second handle on the same descriptor, with its own position at 0, so it works even
    // if the path no longer leads to the file. The old handle is replaced only on success; on
    // failure it and m_next stay as they were.
    auto handle = std::make_unique<Handle>();
    handle->io.fd = m_fd;
    SF_INFO info{};
    handle->file = sf_open_virtual(&virtualIo, SFM_READ, &info, &handle->io);
    if (!handle->file) {
        m_readError = QStringLiteral("Le fichier n'a pas pu être relu.");
        return false;
    }
    m_handle = std::move(handle);
    m_next = 0;
    return true;
}

} // namespace Audio
