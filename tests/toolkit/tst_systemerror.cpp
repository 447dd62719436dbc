// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/systemerror.h"

#include <QTest>

#include <cerrno>

using Toolkit::Access;

// Checks the French wording given for errno values. Each row of cause_data holds one errno, the
// phrase expected for each of three kinds of access, and a full sentence; cause() asks frenchCause
// and frenchCauseSentence for them and compares whole strings. The rows cover errors worded alike
// for every access, errors worded differently, and errors that only one kind of access knows,
// where the others fall back to an unknown-code text.
class tst_SystemError : public QObject
{
    Q_OBJECT

private slots:
    void cause_data();
    void cause();
};

// Each row: the words for one errno when the access is unknown, when reading, when writing,
// and the player's sentence.
void tst_SystemError::cause_data()
{
    // cause() fetches these columns by name and type, so a change here needs the same change in
    // its QFETCH lines.
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("any");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("sentence");

    // For writing, the words speak of the folder: a file about to be created need not exist, but
    // its folder must.
    QTest::newRow("missing") << ENOENT << "il n'existe pas"
                             << "ce fichier n'existe pas"
                             << "le dossier n'existe plus"
                             << "Ce fichier n'existe pas.";
    QTest::newRow("not permitted") << EPERM << "vous n'en avez pas le droit"
                                   << "vous n'avez pas le droit de lire ce fichier"
                                   << "vous n'avez pas le droit d'écrire dans ce dossier"
                                   << "Vous n'avez pas le droit de lire ce fichier.";
    // Only writing has words of its own for a quota; the other two share the full-disk phrase, and
    // the sentence follows reading.
    QTest::newRow("quota") << EDQUOT << "le disque est plein"
                           << "le disque est plein"
                           << "la place réservée sur le disque est épuisée"
                           << "Le disque est plein.";
    QTest::newRow("same words for all") << ELOOP << "ce lien symbolique renvoie sans fin à lui-même"
                                        << "ce lien symbolique renvoie sans fin à lui-même"
                                        << "ce lien symbolique renvoie sans fin à lui-même"
                                        << "Ce lien symbolique renvoie sans fin à lui-même.";
    // The fallback phrase prints the errno itself, so the literal 6 ties this row to Linux's value
    // of ENXIO.
    QTest::newRow("no device: known to reading only") << ENXIO << "Code d'erreur inconnu (6)"
                                                      << "ce n'est pas un fichier ordinaire"
                                                      << "Code d'erreur inconnu (6)"
                                                      << "Ce n'est pas un fichier ordinaire.";
    // The sentence is asked for reading, which does not know EEXIST, so it falls back too, even
    // though writing has a phrase.
    QTest::newRow("appeared: known to writing only") << EEXIST << "Code d'erreur inconnu (17)"
                                                     << "Code d'erreur inconnu (17)"
                                                     << "un fichier de ce nom vient d'apparaître"
                                                     << "Code d'erreur inconnu";
    QTest::newRow("share: timeout")
        << ETIMEDOUT << "le dossier partagé ne répond pas (délai dépassé)"
        << "le dossier partagé ne répond pas (délai dépassé)"
        << "le dossier partagé ne répond pas (délai dépassé)"
        << "Le dossier partagé ne répond pas (délai dépassé).";
    QTest::newRow("share: connection lost")
        << ECONNRESET << "la connexion au dossier partagé a été perdue"
        << "la connexion au dossier partagé a été perdue"
        << "la connexion au dossier partagé a été perdue"
        << "La connexion au dossier partagé a été perdue.";
    QTest::newRow("share: host unreachable")
        << EHOSTUNREACH << "l'ordinateur qui partage le dossier est éteint ou injoignable"
        << "l'ordinateur qui partage le dossier est éteint ou injoignable"
        << "l'ordinateur qui partage le dossier est éteint ou injoignable"
        << "L'ordinateur qui partage le dossier est éteint ou injoignable.";
    QTest::newRow("share: stale handle")
        << ESTALE << "le dossier partagé a changé sur le serveur : ouvrez-le à nouveau"
        << "le dossier partagé a changé sur le serveur : ouvrez-le à nouveau"
        << "le dossier partagé a changé sur le serveur : ouvrez-le à nouveau"
        << "Le dossier partagé a changé sur le serveur : ouvrez-le à nouveau.";
    // Zero gets no success text. It is treated like any unknown code: the phrase shows the 0, the
    // sentence leaves the number out.
    QTest::newRow("no error") << 0 << "Code d'erreur inconnu (0)"
                              << "Code d'erreur inconnu (0)"
                              << "Code d'erreur inconnu (0)"
                              << "Code d'erreur inconnu";
}

void tst_SystemError::cause()
{
    QFETCH(int, error);
    QFETCH(QString, any);
    QFETCH(QString, read);
    QFETCH(QString, write);
    QFETCH(QString, sentence);
    // A failed QCOMPARE returns from the slot, so a row that is wrong in several columns reports
    // just the first one.
    QCOMPARE(Toolkit::frenchCause(error, Access::Any), any);
    QCOMPARE(Toolkit::frenchCause(error, Access::Read), read);
    QCOMPARE(Toolkit::frenchCause(error, Access::Write), write);
    // For a known error this is the read phrase with a capital and a full stop. For an unknown one
    // it has neither the number nor the full stop.
    QCOMPARE(Toolkit::frenchCauseSentence(error, Access::Read), sentence);
}

QTEST_GUILESS_MAIN(tst_SystemError)
#include "tst_systemerror.moc"
