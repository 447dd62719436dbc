// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan/planfile.h"

#include "plan/location.h"
#include "plan/seconds.h"

#include <toolkit/atomicfile.h>
#include <toolkit/savefile.h>
#include <toolkit/systemerror.h>
#include <toolkit/text.h>

#include <QStringDecoder>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace Plan {

namespace {

// Turns the bytes of an extended M3U plan into a Document and back, and guards the file on disk
// between the two. Reader gathers tag lines into one pending item until a location line closes it;
// a bad value costs a warning and its setting, while a file that cannot be a plan gives an error
// and an empty document. write puts the tags before their location in the same way, and encodes a
// location that would read back differently. saveIfUnchanged compares the file with the bytes
// readFile kept before it saves. The last functions translate between a plan's locations and
// paths.
const QByteArray ExtM3u = "#EXTM3U";
const QByteArray PlaylistTag = "#PLAYLIST:";
const QByteArray ExtInfTag = "#EXTINF:";
const QByteArray StartTag = "#EXTVLCOPT:start-time=";
const QByteArray StopTag = "#EXTVLCOPT:stop-time=";
const QByteArray FadeTag = "#VELMARO:fade=";
const QByteArray UrlTag = "#VELMARO:url";
const QByteArray RateTag = "#EXTVLCOPT:rate=";
const QByteArray CountInTag = "#VELMARO:countin=";
const QByteArray RepeatTag = "#VELMARO:repeat=";
const QByteArray FollowTag = "#VELMARO:follow=";
const QByteArray PreWaitTag = "#VELMARO:prewait=";
const QByteArray GainTag = "#VELMARO:gain=";
const QByteArray LevelsTag = "#VELMARO:levels=";
const QByteArray Matched = "matched";

// A whole number of a setting ("4", " 12 "), nothing for anything else.
std::optional<int> wholeNumber(const QByteArray &text)
{
    const QByteArray t = text.trimmed();
    // Six digits at most, so that toInt cannot overflow.
    if (t.isEmpty() || t.size() > 6)
        return std::nullopt;
    // toInt would also take a sign: "+4" and "-4" are refused here.
    for (const char c : t) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    return t.toInt();
}

// Tenths of a unit read as parseSeconds reads seconds, rounded; nothing outside [low, high]
// (in thousandths, before rounding).
std::optional<int> tenths(const QByteArray &text, qint64 low, qint64 high)
{
    const std::optional<qint64> m = parseSeconds(text);
    if (!m || *m < low || *m > high)
        return std::nullopt;
    // Division drops the fraction toward zero, so the half is added to the magnitude and the sign
    // put back after: 3450 gives 35, and -3450 gives -35.
    return int(*m >= 0 ? (*m + 50) / 100 : -((-*m + 50) / 100));
}

// Decibels or LUFS as written: one decimal, none when whole ("-3.5", "10").
QByteArray decibelsBytes(double db)
{
    // secondsBytes takes thousandths: -3.5 becomes -35 tenths, then -3500. Rounding to tenths
    // first keeps the text to one decimal.
    return secondsBytes(qRound64(db * 10) * 100);
}

bool isUtf8(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = utf8(bytes); // the decoder only decodes into a string
    Q_UNUSED(decoded);
    return !utf8.hasError();
}

bool startsWithNoCase(const QByteArray &line, const char *prefix)
{
    const QByteArray p(prefix);
    return line.size() >= p.size() && qstrnicmp(line.constData(), p.constData(), p.size()) == 0;
}

bool isControl(char c)
{
    // Read as unsigned, the bytes from 0x80 up are not taken for control characters, so the
    // letters that UTF-8 writes on several bytes pass.
    const auto u = uchar(c);
    return u < 0x20 || u == 0x7f;
}

QString lineWarning(qsizetype line, const QString &text)
{
    return QStringLiteral("Ligne %1 : %2").arg(line).arg(text);
}

// The text of a label or the name for a file line: no control character may break the line.
QByteArray oneLine(const QString &text)
{
    QByteArray out = text.toUtf8();
    for (char &c : out) {
        if (isControl(c))
            c = ' ';
    }
    return out;
}

// The bytes of a file:// URL's path, or nothing when it names no file of this machine.
std::optional<QByteArray> fileUrlPath(const QByteArray &line)
{
    QByteArray rest = line.mid(5); // after "file:"
    if (rest.startsWith("//")) {
        rest = rest.mid(2);
        const qsizetype slash = rest.indexOf('/');
        if (slash < 0)
            return std::nullopt;
        const QByteArray host = rest.left(slash);
        if (!host.isEmpty() && host.compare("localhost", Qt::CaseInsensitive) != 0)
            return std::nullopt;
        rest = rest.mid(slash);
    }
    if (!rest.startsWith('/'))
        return std::nullopt;
    const QByteArray path = QByteArray::fromPercentEncoding(rest);
    // A %00 decodes to a zero byte, which would cut the path short in the system calls that take
    // it as a C string.
    if (path.contains('\0'))
        return std::nullopt;
    return path;
}

// Reads one plan, line after line.
class Reader
{
public:
    ReadResult run(const QByteArray &bytes);

private:
    // False when the whole file is refused, with m_out.error set; a bad setting only adds a
    // warning, and reading goes on.
    bool line(qsizetype number, const QByteArray &text);
    void itemTag(qsizetype number, const QByteArray &text);
    void pathLine(qsizetype number, const QByteArray &text);
    std::optional<int> time(qsizetype number, const QByteArray &value, int maximum,
                            const QString &what);
    void setting(qsizetype number, const QByteArray &text);
    // Adds the warning for a value that is ignored; feminine makes the French agree with what.
    void dropped(qsizetype number, const QByteArray &value, const QString &what,
                 const QString &rule, bool feminine = false);

    ReadResult m_out;
    Item m_item; // the item being read
    QList<QByteArray> m_raw; // its lines as they are, for a plan that ends before its file line
    bool m_started = false; // a line of an item seen since the last file line
    bool m_url = false; // "#VELMARO:url" seen for this item
    // The line of the last stop time, kept because the times are compared only at the location
    // line, while the warning must point at the tag.
    qsizetype m_stopLine = 0;
};

ReadResult Reader::run(const QByteArray &input)
{
    QByteArray bytes = input;
    // Left in place, the byte order mark would stand before the first #, and "#EXTM3U" would be
    // read as a file's name.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.mid(3);
    else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        m_out.error = QStringLiteral("Ce programme est écrit en UTF-16 : Velmaro lit les "
                                     "programmes écrits en UTF-8 (.m3u8).");
        return m_out;
    }
    if (bytes.size() > MaximumFileBytes) {
        m_out.error = QStringLiteral("Ce fichier est trop grand pour un programme de cours "
                                     "(plus de 16 Mio).");
        return m_out;
    }
    // A file without any line feed is split at carriage returns. With line feeds, the carriage
    // returns that end a line are removed below, and one inside a line is refused as a control
    // character.
    const char separator = bytes.contains('\n') ? '\n' : '\r';
    qsizetype number = 0;
    qsizetype from = 0;
    while (from < bytes.size()) {
        // A last line without a line end still counts: end becomes the size, and from then passes
        // it, which ends the loop.
        qsizetype end = bytes.indexOf(separator, from);
        if (end < 0)
            end = bytes.size();
        ++number;
        QByteArray text = bytes.mid(from, end - from);
        from = end + 1;
        while (separator == '\n' && text.endsWith('\r'))
            text.chop(1);
        if (!line(number, text)) {
            // An error leaves no half-read plan: the items and warnings gathered so far go with
            // it.
            m_out.document = Document();
            m_out.warnings.clear();
            return m_out;
        }
    }
    Document &doc = m_out.document;
    if (m_started) {
        // These tags came after the last location, so no item took them. They are kept to be
        // written back at the end, except the URL tag, which would turn a line added after it into
        // an encoded location.
        for (const QByteArray &l : std::as_const(m_raw)) {
            if (l != UrlTag) // settings with no file after them
                doc.trailingLines << l;
        }
    }
    if (doc.items.isEmpty())
        m_out.warnings << QStringLiteral("Le programme est vide : il ne nomme aucun morceau.");
    return m_out;
}

bool Reader::line(qsizetype number, const QByteArray &text)
{
    if (text.size() > MaximumLineBytes) {
        m_out.error = QStringLiteral("Ce fichier n'est pas un programme de cours : sa ligne %1 "
                                     "est trop longue (plus de 65 536 octets).")
                          .arg(number);
        return false;
    }
    for (const char c : text) {
        if (isControl(c) && c != '\t') {
            m_out.error = QStringLiteral("Ce fichier n'est pas un programme de cours : ce n'est "
                                         "pas du texte (caractère de contrôle à la ligne %1).")
                              .arg(number);
            return false;
        }
    }
    // Blanks around a tag are not part of it ("\t\t#EXTINF:-1,Pliés" is a tag).
    const QByteArray trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return true;
    // After "#VELMARO:url" the next line that is not blank is a location even if it begins with #,
    // so it must not be taken for a tag.
    if (trimmed.startsWith('#') && !m_url) {
        itemTag(number, trimmed);
        return true;
    }
    // Tested before the item is added, so a plan of exactly the maximum is accepted and the next
    // location line is refused.
    if (m_out.document.items.size() == MaximumItems) {
        m_out.error = QStringLiteral("Ce programme a plus de 10 000 morceaux : un programme de "
                                     "cours en a au plus 10 000.");
        return false;
    }
    // The line goes on untrimmed, since blanks at either end can belong to the file's name.
    pathLine(number, text);
    return true;
}

void Reader::itemTag(qsizetype number, const QByteArray &text)
{
    Document &doc = m_out.document;
    if (text == ExtM3u || text.startsWith(ExtM3u + ' '))
        return;
    if (text.startsWith(PlaylistTag)) {
        doc.name = Toolkit::decodeText(text.mid(PlaylistTag.size())).trimmed();
        return;
    }
    if (text.startsWith(LevelsTag)) { // the plan's, wherever it stands
        const QByteArray value = text.mid(LevelsTag.size()).trimmed();
        const qsizetype comma = value.indexOf(',');
        const QByteArray word = (comma < 0 ? value : value.left(comma)).trimmed();
        // In tenths of a LUFS. "matched" alone keeps this default; "matched,-16" replaces it with
        // -160, and a target that cannot be read or is out of range leaves it empty, which drops
        // the whole setting.
        std::optional<int> target = int(DefaultTargetLufs * 10);
        if (comma >= 0)
            target = tenths(value.mid(comma + 1), qint64(MinimumTargetLufs * 1000),
                            qint64(MaximumTargetLufs * 1000));
        if (word != Matched || !target) {
            dropped(number, value, QStringLiteral("le réglage des niveaux"),
                    QStringLiteral("n'est pas « matched » suivi ou non d'une cible entre -40 et "
                                   "-6 LUFS"));
            return;
        }
        doc.levelsMatched = true;
        doc.targetLufs = *target / 10.0;
        return;
    }
    const bool setting = text.startsWith(RateTag) || text.startsWith(CountInTag)
        || text.startsWith(RepeatTag) || text.startsWith(FollowTag) || text.startsWith(PreWaitTag)
        || text.startsWith(GainTag);
    const bool ours = setting || text.startsWith(ExtInfTag) || text.startsWith(StartTag)
        || text.startsWith(StopTag) || text.startsWith(FadeTag) || text == UrlTag;
    if (!ours) {
        // An unknown line belongs to the plan only while no tag of an item has been seen; after an
        // "#EXTINF:" it goes with that item, and moves with it.
        if (!m_started && doc.items.isEmpty()) {
            doc.headerLines << text; // before the first item
            return;
        }
        // Kept twice: with the item if a location follows, and in m_raw in case the plan ends
        // before one.
        m_item.otherLines << text;
        m_raw << text;
        m_started = true;
        return;
    }
    m_started = true;
    m_raw << text;
    if (setting) {
        // The local bool hides the method of the same name, hence this->.
        this->setting(number, text);
    } else if (text.startsWith(ExtInfTag)) {
        const QByteArray rest = text.mid(ExtInfTag.size());
        const qsizetype comma = rest.indexOf(',');
        QByteArray length = comma < 0 ? rest : rest.left(comma);
        // In "-1 group=x,Valse" the length is "-1" and the label "Valse": what stands between the
        // blank and the comma is left out.
        const qsizetype blank = length.indexOf(' '); // attributes after the length
        if (blank > 0)
            length = length.left(blank);
        m_item.label = comma < 0 ? QString() : Toolkit::decodeText(rest.mid(comma + 1)).trimmed();
        const std::optional<qint64> ms = parseSeconds(length);
        // -1 second is the usual way to say that the length is unknown, so it gives no warning,
        // unlike another negative value.
        if (ms && *ms == -1000) {
            m_item.lengthS = -1;
        } else if (!ms || *ms < 0 || *ms > MaximumTimeMs) {
            m_item.lengthS = -1;
            m_out.warnings << lineWarning(number,
                                          QStringLiteral("la durée « %1 » n'est pas une durée "
                                                         "en secondes : elle est ignorée.")
                                              .arg(Toolkit::decodeText(length)));
        } else {
            // To the nearest second: 12500 ms gives 13.
            m_item.lengthS = int((*ms + 500) / 1000);
        }
    } else if (text.startsWith(StartTag)) {
        m_item.startMs =
            time(number, text.mid(StartTag.size()), MaximumTimeMs, QStringLiteral("le début"))
                .value_or(0);
    } else if (text.startsWith(StopTag)) {
        // A bad value leaves -1, no stop, even if an earlier tag of the same item had set one.
        m_item.stopMs =
            time(number, text.mid(StopTag.size()), MaximumTimeMs, QStringLiteral("l'arrêt"))
                .value_or(-1);
        m_stopLine = number;
    } else if (text.startsWith(FadeTag)) {
        m_item.fadeMs =
            time(number, text.mid(FadeTag.size()), MaximumFadeMs, QStringLiteral("le fondu"))
                .value_or(-1);
    } else {
        m_url = true;
    }
}

std::optional<int> Reader::time(qsizetype number, const QByteArray &value, int maximum,
                                const QString &what)
{
    const std::optional<qint64> ms = parseSeconds(value);
    // Each sentence keeps its %1 and %2 for the warning at the end, which puts the setting's name
    // and the value there. The one with a limit fills %3 first and puts the two marks back as they
    // were.
    QString problem;
    if (!ms)
        problem = QStringLiteral("%1 « %2 » n'est pas un nombre de secondes");
    else if (*ms < 0)
        problem = QStringLiteral("%1 « %2 » est négatif");
    else if (*ms > maximum)
        problem = QStringLiteral("%1 « %2 » dépasse %3")
                      .arg(QStringLiteral("%1"), QStringLiteral("%2"), secondsText(maximum));
    else
        return int(*ms);
    m_out.warnings << lineWarning(number,
                                  problem.arg(what, Toolkit::decodeText(value.trimmed()))
                                      + QStringLiteral(" : il est ignoré."));
    return std::nullopt;
}

void Reader::dropped(qsizetype number, const QByteArray &value, const QString &what,
                     const QString &rule, bool feminine)
{
    m_out.warnings << lineWarning(
        number,
        QStringLiteral("%1 « %2 » %3 : %4.")
            .arg(what, Toolkit::decodeText(value.trimmed()), rule,
                 feminine ? QStringLiteral("elle est ignorée") : QStringLiteral("il est ignoré")));
}

// One of an item's settings other than its times: its value, or the warning that drops it.
void Reader::setting(qsizetype number, const QByteArray &text)
{
    // An equals sign is there: each tag that itemTag sends here ends with one.
    const qsizetype equals = text.indexOf('=');
    const QByteArray value = text.mid(equals + 1);
    if (text.startsWith(RateTag)) {
        // Whole percents: a rate of 0.953 plays at 95 %.
        const std::optional<qint64> m = parseSeconds(value);
        // In thousandths, and compared before rounding: 0.745 is refused although it would round
        // to 75 %.
        if (m && *m >= 750 && *m <= 1250)
            m_item.tempo = int((*m + 5) / 10);
        else
            dropped(number, value, QStringLiteral("le tempo"),
                    QStringLiteral("n'est pas un facteur entre 0.75 et 1.25"));
    } else if (text.startsWith(CountInTag)) {
        const std::optional<int> beats = wholeNumber(value);
        if (beats && *beats >= 1 && *beats <= MaximumCountInBeats)
            m_item.countInBeats = *beats;
        else
            dropped(number, value, QStringLiteral("le décompte"),
                    QStringLiteral("n'est pas un nombre de temps de 1 à 8"));
    } else if (text.startsWith(RepeatTag)) {
        const QList<QByteArray> parts = value.split(',');
        // These stay empty unless there are exactly three parts, so "1,4" fails the test below
        // like a part that is not a number.
        std::optional<int> from, to, times;
        if (parts.size() == 3) {
            from = wholeNumber(parts[0]);
            to = wholeNumber(parts[1]);
            times = wholeNumber(parts[2]);
        }
        // The three values are set together or not at all. FROM may equal TO, for a single one
        // repeated, and 0 times is accepted.
        if (from && to && times && *from >= 1 && *to >= *from && *to <= 100000
            && *times <= MaximumRepeatTimes) {
            m_item.repeatFrom = *from;
            m_item.repeatTo = *to;
            m_item.repeatTimes = *times;
        } else {
            dropped(number, value, QStringLiteral("la répétition"),
                    QStringLiteral("n'est pas DE,À,FOIS (des huit-temps de DE à À, 1 ≤ DE ≤ À, "
                                   "FOIS de 0 à 99)"),
                    true);
        }
    } else if (text.startsWith(GainTag)) {
        const std::optional<int> t =
            tenths(value, qint64(MinimumGainDb * 1000), qint64(MaximumGainDb * 1000));
        if (t)
            m_item.gainDb = *t / 10.0;
        else
            dropped(number, value, QStringLiteral("le gain"),
                    QStringLiteral("n'est pas un nombre de décibels entre -20 et +10"));
    } else {
        const bool follow = text.startsWith(FollowTag);
        const std::optional<int> ms = time(number, value, MaximumWaitMs,
                                           follow ? QStringLiteral("l'enchaînement")
                                                  : QStringLiteral("le délai avant le son"));
        if (!ms)
            return;
        // Rounded as write will round it, so that a saved plan reads back the same: 1249 ms gives
        // 1200, and 1250 gives 1300.
        const int rounded = (*ms + 50) / 100 * 100; // a tenth at most
        if (follow)
            m_item.followMs = rounded;
        else
            m_item.preWaitMs = rounded;
    }
}

void Reader::pathLine(qsizetype number, const QByteArray &text)
{
    Item item = std::move(m_item);
    std::optional<QByteArray> location = text;
    QString unread; // why a location line names no file, when it does not
    if (m_url) {
        location = QByteArray::fromPercentEncoding(text);
        // Nothing usable after decoding: the location is emptied, which brings the warning below
        // and keeps the line's own text.
        if (location->contains('\0') || location->isEmpty())
            location.reset();
        unread = QStringLiteral("le chemin codé ne nomme aucun fichier : il est gardé tel quel.");
    } else if (startsWithNoCase(text, "file:")) {
        location = fileUrlPath(text);
        unread = QStringLiteral("l'adresse ne nomme aucun fichier de cet ordinateur : elle est "
                                "gardée telle quelle.");
    }
    if (!location)
        m_out.warnings << lineWarning(number, unread);
    // A line that names no file here still makes an item, with its text as the location, so that
    // saving the plan does not lose it.
    item.location = location.value_or(text);
    // Compared only now because the two tags may come in either order. A stop equal to the start
    // is dropped too, as nothing would play.
    if (item.stopMs >= 0 && item.stopMs <= item.startMs) {
        m_out.warnings << lineWarning(
            m_stopLine,
            QStringLiteral("l'arrêt (%1) n'est pas après le début (%2) "
                           ": le morceau joue jusqu'à la fin.")
                .arg(secondsText(item.stopMs), secondsText(item.startMs)));
        item.stopMs = -1;
    }
    m_out.document.items << std::move(item);
    // The next item starts from the defaults: without these resets, a fade or a tempo would pass
    // on to the next file.
    m_item = Item();
    m_raw.clear();
    m_started = false;
    m_url = false;
}

// Whether a location can stand on its line as it is and read back the same.
bool writtenAsIs(const QByteArray &location)
{
    // Blanks before a "#" make a tag line too.
    if (location.isEmpty() || location.trimmed().startsWith('#')
        || startsWithNoCase(location, "file:") || location.trimmed().isEmpty())
        return false;
    // Stricter than the reader, which lets a tab through: here a tab is encoded as well.
    for (const char c : location) {
        if (isControl(c))
            return false;
    }
    return isUtf8(location);
}

// Kept lines are comments of one line each: anything else would read back as a file line.
void writeLines(QByteArray &out, const QList<QByteArray> &lines)
{
    for (const QByteArray &l : lines) {
        // "#VELMARO:url" does begin with #, but it would make the line after it read as an encoded
        // location.
        if (!l.startsWith('#') || l == UrlTag || l.contains('\n') || l.contains('\r')
            || l.contains('\0'))
            continue;
        out += l + '\n';
    }
}

} // namespace

ReadResult read(const QByteArray &bytes)
{
    // A new Reader each time: its pending item and its flags must not pass from one plan to
    // another.
    return Reader().run(bytes);
}

namespace {

// The bytes of the plan file at path, or a French error (missing, not a file, too big...).
// A file that does not exist gives a null array and no error when missingIsEmpty.
QByteArray fileBytes(const QByteArray &path, QString &error, bool missingIsEmpty = false)
{
    const QString name = Toolkit::decodeText(path);
    // O_NONBLOCK keeps the opening of a named pipe that has no writer from waiting forever, and
    // O_NOCTTY keeps a terminal from becoming the process's own. Both are then refused as not
    // being regular files.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (!(missingIsEmpty && errno == ENOENT))
            error = QStringLiteral("Impossible d'ouvrir le programme « %1 » : %2.")
                        .arg(name, Toolkit::frenchCause(errno, Toolkit::Access::Read));
        return QByteArray();
    }
    const QString tooBig = QStringLiteral("« %1 » est trop grand pour un programme de cours (plus "
                                          "de 16 Mio).")
                               .arg(name);
    struct stat st;
    // Empty but not null: an empty file must differ from a missing one, whose array is null.
    // onDisk relies on it.
    QByteArray bytes("");
    // Asked of the open descriptor, not of the path, so that what is checked is the very file that
    // is read.
    if (::fstat(fd, &st) != 0) {
        error = QStringLiteral("Impossible de lire le programme « %1 » : %2.")
                    .arg(name, Toolkit::frenchCause(errno, Toolkit::Access::Read));
    } else if (!S_ISREG(st.st_mode)) {
        error = QStringLiteral("« %1 » n'est pas un fichier : ce ne peut pas être un programme "
                               "de cours.")
                    .arg(name);
    } else if (st.st_size > MaximumFileBytes) {
        error = tooBig;
    } else {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            // A signal interrupted the call before it read anything, so it is made again.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = QStringLiteral("Impossible de lire le programme « %1 » : %2.")
                            .arg(name, Toolkit::frenchCause(errno, Toolkit::Access::Read));
                break;
            }
            if (n == 0)
                break;
            bytes.append(buffer, n);
            if (bytes.size() > MaximumFileBytes) { // it grew while being read
                error = tooBig;
                break;
            }
        }
    }
    ::close(fd);
    // After an error, what was already read is dropped, so that part of a file does not pass for
    // the whole.
    return error.isEmpty() ? bytes : QByteArray();
}

} // namespace

ReadResult readFile(const QByteArray &path)
{
    QString error;
    const QByteArray bytes = fileBytes(path, error);
    if (!error.isEmpty()) {
        ReadResult out;
        out.error = error;
        return out;
    }
    ReadResult out = read(bytes);
    // read knows no path, so the file's name is put before its sentence here. The bytes are kept
    // only for a plan that was read, as the reference that saveIfUnchanged compares with.
    if (!out.error.isEmpty())
        out.error = QStringLiteral("« %1 » : %2").arg(Toolkit::decodeText(path), out.error);
    else
        out.bytes = bytes;
    return out;
}

QByteArray write(const Document &document)
{
    QByteArray out = ExtM3u + '\n';
    if (!document.name.isEmpty())
        out += PlaylistTag + oneLine(document.name) + '\n';
    // The target is left out when it equals the default to the tenth; comparing whole tenths keeps
    // the tiny errors of floating point out of it.
    if (document.levelsMatched)
        out += LevelsTag + Matched
            + (qRound64(document.targetLufs * 10) == qRound64(DefaultTargetLufs * 10)
                   ? QByteArray()
                   : ',' + decibelsBytes(document.targetLufs))
            + '\n';
    // Before the first item's tags, since after them these lines would read back as part of that
    // item.
    writeLines(out, document.headerLines);
    for (const Item &item : document.items) {
        // Skipped with its tags: without a location line, they would read back as settings of the
        // next item.
        if (item.location.isEmpty())
            continue;
        out += ExtInfTag + QByteArray::number(item.lengthS < 0 ? -1 : item.lengthS) + ','
            + oneLine(item.label) + '\n';
        if (item.startMs >= 50) // not 0 once rounded
            out += StartTag + tenthsBytes(item.startMs) + '\n';
        // -1 stands for no stop here, and for no fade and no follow below, so 0 is a real value
        // and is written.
        if (item.stopMs >= 0)
            out += StopTag + tenthsBytes(item.stopMs) + '\n';
        if (item.fadeMs >= 0)
            out += FadeTag + tenthsBytes(item.fadeMs) + '\n';
        // Percents to thousandths: 95 gives 950, written 0.95. A tempo outside the range is left
        // out.
        if (item.tempo >= MinimumTempo && item.tempo <= MaximumTempo)
            out += RateTag + secondsBytes(qint64(item.tempo) * 10) + '\n';
        if (item.countInBeats >= 1 && item.countInBeats <= MaximumCountInBeats)
            out += CountInTag + QByteArray::number(item.countInBeats) + '\n';
        // A range that the reader would refuse is not written, while a count out of range is
        // brought to its nearest bound.
        if (item.repeatFrom >= 1 && item.repeatTo >= item.repeatFrom)
            out += RepeatTag + QByteArray::number(item.repeatFrom) + ','
                + QByteArray::number(item.repeatTo) + ','
                + QByteArray::number(qBound(0, item.repeatTimes, MaximumRepeatTimes)) + '\n';
        if (item.followMs >= 0)
            out += FollowTag + tenthsBytes(item.followMs) + '\n';
        if (item.preWaitMs >= 50)
            out += PreWaitTag + tenthsBytes(item.preWaitMs) + '\n';
        // Tested in tenths, as it would be written: 0.04 dB would come out as 0, so no tag is
        // written.
        if (qRound64(item.gainDb * 10) != 0)
            out += GainTag + decibelsBytes(item.gainDb) + '\n';
        writeLines(out, item.otherLines);
        if (writtenAsIs(item.location))
            out += item.location + '\n';
        else if (item.location.startsWith('/'))
            out += "file://" + item.location.toPercentEncoding("/") + '\n';
        else
            out += UrlTag + '\n' + item.location.toPercentEncoding("/") + '\n';
    }
    writeLines(out, document.trailingLines);
    return out;
}

QString save(const QByteArray &path, const Document &document)
{
    // Writes without looking at what the file has become; saveIfUnchanged makes that check first.
    return Toolkit::saveWithBackup(path, write(document));
}

OnDisk onDisk(const QByteArray &path, const QByteArray &bytesRead)
{
    QString error;
    // A missing file is no error here: it comes back as a null array, to be compared with what was
    // read.
    const QByteArray now = fileBytes(path, error, true);
    const QString name = Toolkit::decodeText(path);
    if (!error.isEmpty()) {
        // Whether it changed cannot be told: it is not reported as changed.
        return {OnDisk::Unreadable,
                error
                    + QStringLiteral(" Il n'est pas enregistré : ce qu'il contient maintenant ne "
                                     "peut pas être comparé à ce qui a été ouvert.")};
    }
    // The operator == holds a null array equal to an empty one, so isNull is compared too: an
    // empty file that has since been deleted is a change.
    if (now.isNull() == bytesRead.isNull() && now == bytesRead)
        return {OnDisk::Unchanged, QString()};
    // Null bytes mean that there was no file to start from, and a file is there now.
    if (bytesRead.isNull())
        return {OnDisk::Appeared,
                QStringLiteral("Le programme « %1 » n'est pas enregistré : un fichier de ce nom "
                               "est apparu entre-temps.")
                    .arg(name)};
    return {now.isNull() ? OnDisk::Gone : OnDisk::Changed,
            QStringLiteral("Le programme « %1 » n'est pas enregistré : il a changé sur le "
                           "disque depuis qu'il a été ouvert (rouvrez-le pour voir ces "
                           "changements).")
                .arg(name)};
}

QString saveIfUnchanged(const QByteArray &path, const Document &document,
                        const QByteArray &bytesRead)
{
    const OnDisk now = onDisk(path, bytesRead);
    // An unreadable file stops the save as well: its message is returned and nothing is written.
    if (now.state != OnDisk::Unchanged)
        return now.message;
    return save(path, document);
}

bool isReadOnly(const QByteArray &path)
{
    struct stat st;
    // A path with no file, or that is not a regular file, does not count as read-only.
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // Root writes whatever its bits say: a file without a write bit is read-only all the same.
    return (st.st_mode & 0222) == 0 || (::access(path.constData(), W_OK) != 0 && errno == EACCES);
}

QByteArray resolvedPath(const QByteArray &planPath, const Item &item)
{
    const QByteArray &location = item.location;
    // A relative location starts from the plan's folder, not from the working folder, so a plan
    // can move along with its music.
    if (location.startsWith('/') || isUrl(location))
        return location;
    const QByteArray folder = Toolkit::folderOf(planPath);
    // For a plan named without a folder, "x.wav" stays "x.wav" and does not become "./x.wav".
    return folder == "./" ? location : folder + location;
}

namespace {

QByteArray workingFolder()
{
    // With a null buffer getcwd allocates the result, which must be freed; if it fails, "/" stands
    // in, and freeing null does nothing.
    char *cwd = ::getcwd(nullptr, 0);
    const QByteArray out = cwd ? QByteArray(cwd) : QByteArray("/");
    std::free(cwd);
    return out;
}

// The folder's path from "/", without "." or "..": its real path when it exists, else worked
// out from the text.
QByteArrayList folderParts(const QByteArray &folder)
{
    QByteArray absolute = folder.startsWith('/') ? folder : workingFolder() + '/' + folder;
    // Links are resolved because ".." climbs from the real folder: counted on the path as typed,
    // the steps could lead elsewhere. realpath fails when the folder does not exist, and the text
    // is then used.
    if (char *real = ::realpath(absolute.constData(), nullptr)) {
        absolute = real;
        std::free(real);
    }
    return cleanParts(absolute);
}

} // namespace

QByteArray locationFor(const QByteArray &planPath, const QByteArray &wavPath)
{
    const qsizetype slash = wavPath.lastIndexOf('/');
    const QByteArray fileName = wavPath.mid(slash + 1);
    const QByteArrayList plan = folderParts(Toolkit::folderOf(planPath));
    // Only the folder is resolved, so a WAV file that is itself a link keeps its own name. Without
    // a slash, its folder is the current one.
    const QByteArrayList wav = folderParts(slash < 0 ? QByteArray(".") : wavPath.left(slash + 1));
    qsizetype common = 0;
    while (common < plan.size() && common < wav.size() && plan[common] == wav[common])
        ++common;
    QByteArray out;
    // With not even a first folder in common, the path is written whole from "/". A plan that lies
    // directly in "/" ends here too.
    if (common == 0) {
        for (const QByteArray &part : wav)
            out += '/' + part;
        return out + '/' + fileName;
    }
    // One step up for each of the plan's folders below the common part, then down to the file:
    // from /home/a/plans, /home/a/music/x.wav is ../music/x.wav.
    for (qsizetype i = common; i < plan.size(); ++i)
        out += "../";
    for (qsizetype i = common; i < wav.size(); ++i)
        out += wav[i] + '/';
    return out + fileName;
}

} // namespace Plan
