#include <app/layout.h>
#include <app/unit1.h>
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

using Unit1::Placed;
using Unit1::Placement;

Q_DECLARE_METATYPE(Placement)

namespace {

// Rows of (window size, control, expected place), worked out by hand.
void addRows(int w, int h, const std::array<Placement, Unit1::PlacedCount> &expected)
{
    static const char *const names[] = {"LabelHorloge",
                                        "ButtonDebut",
                                        "UpDownDebut",
                                        "ButtonDefaut",
                                        "ButtonTemps",
                                        "ProgressBar",
                                        "Label_Joue",
                                        "Repertoires",
                                        "Edit_repertoire",
                                        "Fichiers",
                                        "Edit_fichiers",
                                        "ListBoxVitesse",
                                        "Label_Nom_de_la_musique"};
    for (int i = 0; i < Unit1::PlacedCount; ++i)
        QTest::addRow("%dx%d %s", w, h, names[i]) << w << h << i << expected[size_t(i)];
}

void layoutRows()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("control");
    QTest::addColumn<Placement>("expected");
    // The normal placement.
    addRows(668, 521,
            {{{506, 16, 130, 45},
              {572, 94, 56, 24},
              {628, 94, 17, 24},
              {572, 62, 72, 24},
              {572, 30, 72, 24},
              {8, 126, 636, 32},
              {8, 102, 636, 16},
              {8, 206, 153, 267},
              {8, 166, 314, 32},
              {169, 206, 153, 267},
              {330, 166, 314, 32},
              {330, 206, 314, 267},
              {8, 8, 644, 86}}});
    // Maximised on a 1936 by 1056 outer size.
    addRows(1936, 1056,
            {{{1774, 16, 130, 45},
              {1840, 228, 56, 24},
              {1896, 228, 17, 24},
              {1840, 196, 72, 24},
              {1840, 164, 72, 24},
              {8, 260, 1904, 32},
              {8, 236, 1904, 16},
              {8, 340, 470, 668},
              {8, 300, 948, 32},
              {486, 340, 470, 668},
              {964, 300, 948, 32},
              {964, 340, 948, 668},
              {8, 8, 1912, 220}}});
    // A tiny window: sizes go negative and divisions truncate toward zero.
    addRows(10, 30,
            {{{-152, 16, 130, 45},
              {-86, -28, 56, 24},
              {-30, -28, 17, 24},
              {-86, -60, 72, 24},
              {-86, -92, 72, 24},
              {8, 4, -22, 32},
              {8, -20, -22, 16},
              {8, 84, -11, -102},
              {8, 44, -15, 32},
              {5, 84, -12, -102},
              {1, 44, -15, 32},
              {1, 84, -15, -102},
              {8, 8, -14, -36}}});
}

} // namespace

class tst_Layout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { Unit1::resetState(); }

    void formulas_data() { layoutRows(); }
    void formulas()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, control);
        QFETCH(Placement, expected);
        const Placement p = Unit1::layoutFor(w, h)[size_t(control)];
        QCOMPARE(p.left, expected.left);
        QCOMPARE(p.top, expected.top);
        QCOMPARE(p.width, expected.width);
        QCOMPARE(p.height, expected.height);
    }

    // The window lays its controls out from its outer size, frame included.
    void window_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::newRow("normal placement") << 668 << 521;
        QTest::newRow("wide") << 790 << 600;
    }
    void window()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        TreeFixture tree;
        TForm1 form;
        showAtOuterSize(form, w, h);
        QTRY_COMPARE(form.outerWidth(), w);
        QCOMPARE(form.outerHeight(), h);
        const auto places = Unit1::layoutFor(w, h);
        const QWidget *controls[] = {form.LabelHorloge,
                                     form.ButtonDebut,
                                     form.UpDownDebut,
                                     form.ButtonDefaut,
                                     form.ButtonTemps,
                                     form.ProgressBar,
                                     form.Label_Joue,
                                     Unit1::Repertoires,
                                     form.Edit_repertoire,
                                     Unit1::Fichiers,
                                     form.Edit_fichiers,
                                     form.ListBoxVitesse,
                                     form.Label_Nom_de_la_musique};
        for (int i = 0; i < Unit1::PlacedCount; ++i) {
            const Placement &p = places[size_t(i)];
            QCOMPARE(controls[i]->geometry(), QRect(p.left, p.top, p.width, p.height));
        }
    }
};

QTEST_MAIN(tst_Layout)
#include "tst_layout.moc"
