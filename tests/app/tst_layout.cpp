// SPDX-License-Identifier: GPL-3.0-or-later
#include <app/window/layout.h>
#include <app/window/unit1.h>
#include <browser/fichiers.h>
#include <browser/repertoires.h>
#include <toolkit/edit.h>
#include <toolkit/label.h>
#include <toolkit/listbox.h>
#include <toolkit/progressbar.h>
#include <toolkit/updown.h>

#include <QPushButton>

#include "formfixture.h"

#include <QApplication>
#include <QTest>

using Unit1::Layout;

// Lets a Layout travel as a test data column, through addColumn and QFETCH. The macro has to stand
// outside any namespace and ahead of its first use.
Q_DECLARE_METATYPE(Layout)

namespace {

// Every control's place, one by one, so that a failure names the control.
void compareLayouts(const Layout &actual, const Layout &expected)
{
    // A failed QCOMPARE returns from this helper only, not from the test that called it. The first
    // control that differs is therefore the one reported, and both tests call the helper as their
    // last step.
    QCOMPARE(actual.LabelHorloge, expected.LabelHorloge);
    QCOMPARE(actual.ButtonDebut, expected.ButtonDebut);
    QCOMPARE(actual.UpDownDebut, expected.UpDownDebut);
    QCOMPARE(actual.ButtonDefaut, expected.ButtonDefaut);
    QCOMPARE(actual.ButtonTemps, expected.ButtonTemps);
    QCOMPARE(actual.ProgressBar, expected.ProgressBar);
    QCOMPARE(actual.Label_Joue, expected.Label_Joue);
    QCOMPARE(actual.Repertoires, expected.Repertoires);
    QCOMPARE(actual.Edit_repertoire, expected.Edit_repertoire);
    QCOMPARE(actual.Fichiers, expected.Fichiers);
    QCOMPARE(actual.Edit_fichiers, expected.Edit_fichiers);
    QCOMPARE(actual.ListBoxVitesse, expected.ListBoxVitesse);
    QCOMPARE(actual.Label_Nom_de_la_musique, expected.Label_Nom_de_la_musique);
    QCOMPARE(actual.Label_Programme, expected.Label_Programme);
}

// Where the window's controls stand.
Layout shownLayout(const TForm1 &form)
{
    // The names must follow the order in which Layout declares its fields, as C++ asks of
    // designated initialisers. Each geometry is relative to the control's parent, the same
    // coordinates that layoutFor's results are compared in. The folder tree and the music list are
    // globals of Unit1, not members of the form.
    return {
        .LabelHorloge = form.LabelHorloge->geometry(),
        .ButtonDebut = form.ButtonDebut->geometry(),
        .UpDownDebut = form.UpDownDebut->geometry(),
        .ButtonDefaut = form.ButtonDefaut->geometry(),
        .ButtonTemps = form.ButtonTemps->geometry(),
        .ProgressBar = form.ProgressBar->geometry(),
        .Label_Joue = form.Label_Joue->geometry(),
        .Repertoires = Unit1::Repertoires->geometry(),
        .Edit_repertoire = form.Edit_repertoire->geometry(),
        .Fichiers = Unit1::Fichiers->geometry(),
        .Edit_fichiers = form.Edit_fichiers->geometry(),
        .ListBoxVitesse = form.ListBoxVitesse->geometry(),
        .Label_Nom_de_la_musique = form.Label_Nom_de_la_musique->geometry(),
        .Label_Programme = form.Label_Programme->geometry(),
    };
}

} // namespace

// Checks the layout in two steps. The first holds layoutFor, which needs no window, against places
// written out as numbers. The second opens a real window and holds its controls against layoutFor,
// so a wrong formula fails in the first and a window that does not apply it fails in the second.
class tst_Layout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The Unit1 globals outlive a form, so they are put back before every test and data row.
    void init() { Unit1::resetState(); }

    // Places worked out by hand: left, top, width, height.
    void formulas_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<Layout>("expected");
        // The numbers hang together. Across, the buttons start 96 from the right edge (668 - 96 =
        // 572), and the two columns share what three 8-pixel gaps and a 16-pixel allowance leave:
        // (668 - 40) / 2 = 314. The left column is split again around a gap: (314 - 8) / 2 = 153.
        // Down, the bar ends at 126 + 32 = 158, the fields start 8 lower at 166, and the lists
        // start at 206 and end 48 above the window's height: 206 + 267 = 521 - 48.
        QTest::newRow("normal placement 668x521")
            << 668 << 521
            << Layout{.LabelHorloge = {506, 16, 130, 45},
                      .ButtonDebut = {572, 94, 56, 24},
                      .UpDownDebut = {628, 94, 17, 24},
                      .ButtonDefaut = {572, 62, 72, 24},
                      .ButtonTemps = {572, 30, 72, 24},
                      .ProgressBar = {8, 126, 636, 32},
                      .Label_Joue = {8, 102, 636, 16},
                      .Repertoires = {8, 206, 153, 267},
                      .Edit_repertoire = {8, 166, 314, 32},
                      .Fichiers = {169, 206, 153, 267},
                      .Edit_fichiers = {330, 166, 314, 32},
                      .ListBoxVitesse = {330, 206, 314, 267},
                      .Label_Nom_de_la_musique = {8, 8, 644, 86},
                      // Not in the form description: left of the buttons, above Label_Joue.
                      .Label_Programme = {8, 78, 556, 20}};
        // The 535 extra pixels of height are shared: the lists start 134 lower (206 to 340) and
        // grow by 401 (267 to 668). The buttons keep their size and their 96 pixels from the
        // right: 1936 - 96 = 1840.
        QTest::newRow("maximised 1936x1056") << 1936 << 1056
                                             << Layout{.LabelHorloge = {1774, 16, 130, 45},
                                                       .ButtonDebut = {1840, 228, 56, 24},
                                                       .UpDownDebut = {1896, 228, 17, 24},
                                                       .ButtonDefaut = {1840, 196, 72, 24},
                                                       .ButtonTemps = {1840, 164, 72, 24},
                                                       .ProgressBar = {8, 260, 1904, 32},
                                                       .Label_Joue = {8, 236, 1904, 16},
                                                       .Repertoires = {8, 340, 470, 668},
                                                       .Edit_repertoire = {8, 300, 948, 32},
                                                       .Fichiers = {486, 340, 470, 668},
                                                       .Edit_fichiers = {964, 300, 948, 32},
                                                       .ListBoxVitesse = {964, 340, 948, 668},
                                                       .Label_Nom_de_la_musique = {8, 8, 1912, 220},
                                                       .Label_Programme = {8, 212, 1824, 20}};
        // Sizes go negative and divisions truncate toward zero.
        QTest::newRow("tiny 10x30") << 10 << 30
                                    << Layout{.LabelHorloge = {-152, 16, 130, 45},
                                              .ButtonDebut = {-86, -28, 56, 24},
                                              .UpDownDebut = {-30, -28, 17, 24},
                                              .ButtonDefaut = {-86, -60, 72, 24},
                                              .ButtonTemps = {-86, -92, 72, 24},
                                              .ProgressBar = {8, 4, -22, 32},
                                              .Label_Joue = {8, -20, -22, 16},
                                              .Repertoires = {8, 84, -11, -102},
                                              .Edit_repertoire = {8, 44, -15, 32},
                                              .Fichiers = {5, 84, -12, -102},
                                              .Edit_fichiers = {1, 44, -15, 32},
                                              .ListBoxVitesse = {1, 84, -15, -102},
                                              .Label_Nom_de_la_musique = {8, 8, -14, -36},
                                              .Label_Programme = {8, -44, -102, 20}};
    }
    void formulas()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(Layout, expected);
        // The smallest row pins the rounding. Its columns are (10 - 40) / 2 = -15 wide, and half
        // of -15 - 8 = -23 truncates to -11 for the folder tree, where rounding down would give
        // -12. The music list takes the rest, -23 + 11 = -12.
        compareLayouts(Unit1::layoutFor(w, h), expected);
    }

    // The window lays its controls out from its outer size, frame included.
    void window_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::newRow("normal placement") << 668 << 521;
        // An odd split: the columns are (790 - 40) / 2 = 375 wide, and the 367 left beside the gap
        // go 183 to the folder tree and 184 to the music list.
        QTest::newRow("wide") << 790 << 600;
    }
    void window()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        // Declared before the form, so the folders are there when it is built and go only after it
        // is destroyed.
        TreeFixture tree;
        TForm1 form;
        showAtOuterSize(form, w, h);
        // The window system may apply the size late, so the width is retried. Without the asked
        // outer size the comparison below would mean nothing.
        QTRY_COMPARE(form.outerWidth(), w);
        QCOMPARE(form.outerHeight(), h);
        // The same w and h go to layoutFor as were asked for the outer size. A form that used its
        // inner size instead would put its controls elsewhere as soon as the frame has any
        // thickness.
        compareLayouts(shownLayout(form), Unit1::layoutFor(w, h));
    }
};

// Supplies main with the QApplication that widgets need. The moc file is included after it because
// the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(tst_Layout)
#include "tst_layout.moc"
