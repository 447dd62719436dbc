// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader finds in the window: each control's role, name and description, the
// progress bar's value, the items of the tree and the lists. When the bar's value is announced
// can only be seen over a real accessibility bus: tests/e2e/test_accessibility.py checks it.
#include <app/window/unit1.h>
#include <browser/fichiers.h>
#include <browser/repertoires.h>
#include <spoken/spokenvariant.h>
#include <toolkit/edit.h>
#include <toolkit/label.h>
#include <toolkit/listbox.h>
#include <toolkit/progressbar.h>
#include <toolkit/updown.h>

#include "formfixture.h"

#include <QAccessible>
#include <QPushButton>
#include <QTest>

using namespace Unit1;
using namespace Spoken;

namespace {

const QByteArrayList Library = {
    "Valses/Valse.wav", "Valses/Valse_100.wav", "Valses/Valse_ 120.wav",
    "Valses/Lentes/",   "Tango/Tango.wav",
};

QAccessibleInterface *accessibleOf(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

QStringList childNames(QAccessibleInterface *iface, QAccessible::Role role)
{
    QStringList names;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        if (child && child->role() == role)
            names << child->text(QAccessible::Name);
    }
    return names;
}

} // namespace

class tst_Accessibility : public QObject
{
    Q_OBJECT

    FormFixture m_window;

    QObject *control(const QString &name) const
    {
        if (name == QLatin1String("Form1"))
            return m_window.form.get();
        return m_window.form->findChild<QObject *>(name);
    }

    void chooseFolderAndMusic()
    {
        Toolkit::TTreeNode *valses = rootFolder("Valses");
        QVERIFY(valses);
        Repertoires->setSelected(valses);
        QCOMPARE(Fichiers->Count(), 1);
        const QPoint at = Fichiers->visualItemRect(Fichiers->item(0)).center();
        QTest::mouseClick(Fichiers->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(m_window.form->Edit_fichiers->Text(), QByteArray("Valse"));
    }

private Q_SLOTS:
    void init() { m_window.open(Library); }
    void cleanup() { m_window.close(); }

    // Every control of the window, as a screen reader meets it at start-up. Labels and buttons
    // are named by their caption; a description is there where the caption alone says too
    // little.
    void controls_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("described");
        using A = QAccessible;
        const auto row = [](const char *control, A::Role role, const QString &name,
                            bool described) {
            QTest::newRow(control) << QString::fromLatin1(control) << role << name << described;
        };
        row("Form1", A::Window, QStringLiteral("Velmaro"), true);
        row("Label_Nom_de_la_musique", A::StaticText, QStringLiteral("   "), true);
        row("Label_Joue", A::StaticText, QStringLiteral("   "), false);
        row("LabelHorloge", A::StaticText, QStringLiteral("20:00"), true);
        row("ListBoxVitesse", A::List, QStringLiteral("Variantes"), false);
        row("ProgressBar", A::ProgressBar, QStringLiteral("Position de lecture"), true);
        row("ButtonDebut", A::Button, QStringLiteral("Début"), true);
        row("ButtonDefaut", A::Button, QStringLiteral("Par défaut"), true);
        row("Publicite", A::EditableText, QStringLiteral("À propos de Velmaro"), false);
        row("Edit_fichiers", A::EditableText, QStringLiteral("Musique choisie"), false);
        row("Edit_repertoire", A::EditableText, QStringLiteral("Dossier choisi"), false);
        row("UpDownDebut", A::Grouping, QStringLiteral("Point de départ"), true);
        row("ButtonTemps", A::Button, QStringLiteral("Temps"), true);
        row("Repertoires", A::Tree, QStringLiteral("Dossiers"), false);
        row("Fichiers", A::List, QStringLiteral("Musiques"), false);
    }
    void controls()
    {
        QFETCH(QString, control);
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, name);
        QFETCH(bool, described);
        QObject *object = this->control(control);
        QVERIFY2(object, qPrintable(control));
        QAccessibleInterface *iface = accessibleOf(object);
        QVERIFY(iface && iface->isValid());
        QCOMPARE(iface->role(), role);
        QCOMPARE(iface->text(QAccessible::Name), name);
        QCOMPARE(!iface->text(QAccessible::Description).isEmpty(), described);
        // Reachable from the window, where a screen reader walks down to it.
        if (object != m_window.form.get()) {
            QAccessibleInterface *window = accessibleOf(m_window.form.get());
            QCOMPARE(iface->parent(), window);
            QVERIFY(window->indexOfChild(iface) >= 0);
        }
    }

    // The names of labels and buttons follow their captions as the program changes them.
    void namesFollowCaptions_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("caption");
        QTest::newRow("clock") << QStringLiteral("LabelHorloge") << QStringLiteral("9:05");
        QTest::newRow("title") << QStringLiteral("Label_Nom_de_la_musique")
                               << QStringLiteral("Valse lente");
        QTest::newRow("now playing")
            << QStringLiteral("Label_Joue") << QStringLiteral("Vous écoutez:   Valses/Valse 100");
        QTest::newRow("start point") << QStringLiteral("ButtonDebut") << QStringLiteral("42%");
        QTest::newRow("time readout") << QStringLiteral("ButtonTemps") << QStringLiteral("12,3");
    }
    void namesFollowCaptions()
    {
        QFETCH(QString, control);
        QFETCH(QString, caption);
        QObject *object = this->control(control);
        QAccessibleInterface *iface = accessibleOf(object);
        QVERIFY(iface);
        if (auto *label = qobject_cast<Toolkit::TLabel *>(object))
            label->setCaption(caption);
        else
            qobject_cast<QPushButton *>(object)->setText(caption);
        QCOMPARE(iface->text(QAccessible::Name), caption);
    }

    // What a screen reader says for a variant row.
    void spokenVariants_data()
    {
        QTest::addColumn<QByteArray>("variant");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("plain file") << QByteArray("") << QStringLiteral("Sans variante");
        QTest::newRow("plain file as the default")
            << QByteArray(" ") << QStringLiteral("Sans variante par défaut");
        QTest::newRow("the default") << QByteArray(" 120") << QStringLiteral("120 par défaut");
        QTest::newRow("a variant") << QByteArray("100") << QStringLiteral("100");
        QTest::newRow("a variant that begins with a blank, as the default")
            << QByteArray("  lent") << QStringLiteral(" lent par défaut");
        QTest::newRow("Windows-1252") << QByteArray("lent\xe9") << QStringLiteral("lenté");
    }
    void spokenVariants()
    {
        QFETCH(QByteArray, variant);
        QFETCH(QString, spoken);
        QCOMPARE(Spoken::spokenVariant(variant), spoken);
    }

    // The arrows read as two buttons named by what they do to the start point.
    void arrows()
    {
        QAccessibleInterface *group = accessibleOf(m_window.form->UpDownDebut);
        QCOMPARE(
            childNames(group, QAccessible::Button),
            (QStringList{QStringLiteral("Avancer le début"), QStringLiteral("Reculer le début")}));
    }

    // The two fields read as read-only texts holding what they show; the about panel as the
    // about text, which the user may edit.
    void texts_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("folder field")
            << QStringLiteral("Edit_repertoire") << QStringLiteral("Valses/") << true;
        QTest::newRow("music field")
            << QStringLiteral("Edit_fichiers") << QStringLiteral("Valse") << true;
        QTest::newRow("about panel")
            << QStringLiteral("Publicite")
            << QStringLiteral(" Velmaro\n     Version 1.01\n       Juin 2015\n\n"
                              "https://example.org/velmaro\nPour les cours de danse")
            << false;
    }
    void texts()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(bool, readOnly);
        chooseFolderAndMusic();
        QAccessibleInterface *iface = accessibleOf(this->control(control));
        QVERIFY(iface);
        QAccessibleTextInterface *t = iface->textInterface();
        QVERIFY(t);
        QCOMPARE(t->text(0, t->characterCount()), text);
        QCOMPARE(bool(iface->state().readOnly), readOnly);
    }

    // The tree and the lists read as their rows, with the rows' own texts; the plain file's
    // empty row and the default's leading blank are said in words.
    void items_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("folder tree")
            << QStringLiteral("Repertoires") << QAccessible::TreeItem
            << QStringList{QStringLiteral("Tango"), QStringLiteral("Valses")};
        QTest::newRow("music list") << QStringLiteral("Fichiers") << QAccessible::ListItem
                                    << QStringList{QStringLiteral("Valse")};
        QTest::newRow("variant list")
            << QStringLiteral("ListBoxVitesse") << QAccessible::ListItem
            << QStringList{QStringLiteral("Sans variante"), QStringLiteral("120 par défaut"),
                           QStringLiteral("100")};
    }
    void items()
    {
        QFETCH(QString, control);
        QFETCH(QAccessible::Role, role);
        QFETCH(QStringList, names);
        chooseFolderAndMusic();
        QAccessibleInterface *iface = accessibleOf(this->control(control));
        QVERIFY(iface);
        QStringList seen = childNames(iface, role);
        if (role == QAccessible::TreeItem)
            seen.sort(); // the roots come in the file system's order
        QCOMPARE(seen, names);
    }

    // The bar's value is its position over 0..Max, readable at any time.
    void progressValue_data()
    {
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        QTest::newRow("stopped") << 100 << 0 << QStringLiteral("0%");
        QTest::newRow("a quarter played") << 180000 << 45000 << QStringLiteral("25%");
        QTest::newRow("played to the end") << 2500 << 2500 << QStringLiteral("100%");
        QTest::newRow("a music of no length") << 0 << 0 << QStringLiteral("0%");
        QTest::newRow("longest music") << 2147483647 << 2147483646 << QStringLiteral("99%");
    }
    void progressValue()
    {
        QFETCH(int, max);
        QFETCH(int, position);
        QFETCH(QString, text);
        Toolkit::TProgressBar *bar = m_window.form->ProgressBar;
        bar->setMax(max);
        bar->setPosition(position);
        QAccessibleInterface *iface = accessibleOf(bar);
        QAccessibleValueInterface *value = iface->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->minimumValue().toInt(), 0);
        QCOMPARE(value->maximumValue().toInt(), max);
        QCOMPARE(value->currentValue().toInt(), position);
        QCOMPARE(iface->text(QAccessible::Value), text);
        // The position follows the music; a screen reader cannot move it.
        value->setCurrentValue(max / 2 + 1);
        QCOMPARE(bar->Position(), position);
    }
};

QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
