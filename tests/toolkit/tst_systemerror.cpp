// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/systemerror.h"

#include <QTest>

#include <cerrno>

using Toolkit::Access;

class tst_SystemError : public QObject
{
    Q_OBJECT

private slots:
    void cause_data();
    void cause();
};

void tst_SystemError::cause_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("access");
    QTest::addColumn<QString>("clause");
    QTest::addColumn<QString>("sentence");

    QTest::newRow("missing, any") << ENOENT << int(Access::Any) << "il n'existe pas"
                                  << "Il n'existe pas.";
    QTest::newRow("missing, read") << ENOENT << int(Access::Read) << "ce fichier n'existe pas"
                                   << "Ce fichier n'existe pas.";
    QTest::newRow("missing, write") << ENOENT << int(Access::Write) << "le dossier n'existe plus"
                                    << "Le dossier n'existe plus.";
    QTest::newRow("not allowed, write")
        << EACCES << int(Access::Write) << "vous n'avez pas le droit d'écrire dans ce dossier"
        << "Vous n'avez pas le droit d'écrire dans ce dossier.";
    QTest::newRow("not permitted, read")
        << EPERM << int(Access::Read) << "vous n'avez pas le droit de lire ce fichier"
        << "Vous n'avez pas le droit de lire ce fichier.";
    QTest::newRow("quota, any") << EDQUOT << int(Access::Any) << "le disque est plein"
                                << "Le disque est plein.";
    QTest::newRow("quota, write") << EDQUOT << int(Access::Write)
                                  << "la place réservée sur le disque est épuisée"
                                  << "La place réservée sur le disque est épuisée.";
    QTest::newRow("same words for all, read")
        << ELOOP << int(Access::Read) << "ce lien symbolique renvoie sans fin à lui-même"
        << "Ce lien symbolique renvoie sans fin à lui-même.";
    QTest::newRow("no device, read")
        << ENXIO << int(Access::Read) << "ce n'est pas un fichier ordinaire"
        << "Ce n'est pas un fichier ordinaire.";
    QTest::newRow("no device, any: unknown")
        << ENXIO << int(Access::Any) << "Code d'erreur inconnu (6)"
        << "Code d'erreur inconnu (6).";
    QTest::newRow("appeared, write")
        << EEXIST << int(Access::Write) << "un fichier de ce nom vient d'apparaître"
        << "Un fichier de ce nom vient d'apparaître.";
    QTest::newRow("no error") << 0 << int(Access::Any) << "Code d'erreur inconnu (0)"
                              << "Code d'erreur inconnu (0).";
    QTest::newRow("unknown") << 9999 << int(Access::Write) << "Code d'erreur inconnu (9999)"
                             << "Code d'erreur inconnu (9999).";
}

void tst_SystemError::cause()
{
    QFETCH(int, error);
    QFETCH(int, access);
    QFETCH(QString, clause);
    QFETCH(QString, sentence);
    QCOMPARE(Toolkit::frenchCause(error, Access(access)), clause);
    QCOMPARE(Toolkit::frenchCauseSentence(error, Access(access)), sentence);
}

QTEST_GUILESS_MAIN(tst_SystemError)
#include "tst_systemerror.moc"
