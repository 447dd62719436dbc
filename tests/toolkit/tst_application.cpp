// SPDX-License-Identifier: GPL-3.0-or-later
// What the program's application object gives every window as it starts (run under a French
// locale): Qt's own dialogs and buttons in French, and every line edit, a dialog's too, read
// whole by a screen reader.
#include "toolkit/application.h"

#include <QAccessible>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using A = QAccessible;

class tst_Application : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void standardButtonsInFrench_data()
    {
        QTest::addColumn<QDialogButtonBox::StandardButton>("button");
        QTest::addColumn<QString>("name");
        QTest::newRow("open") << QDialogButtonBox::Open << QStringLiteral("Ouvrir");
        QTest::newRow("cancel") << QDialogButtonBox::Cancel << QStringLiteral("Annuler");
        QTest::newRow("save") << QDialogButtonBox::Save << QStringLiteral("Enregistrer");
        QTest::newRow("discard") << QDialogButtonBox::Discard
                                 << QStringLiteral("Ne pas tenir compte");
        QTest::newRow("yes") << QDialogButtonBox::Yes << QStringLiteral("Oui");
        QTest::newRow("no") << QDialogButtonBox::No << QStringLiteral("Non");
        QTest::newRow("close") << QDialogButtonBox::Close << QStringLiteral("Fermer");
    }
    void standardButtonsInFrench()
    {
        QFETCH(QDialogButtonBox::StandardButton, button);
        QFETCH(QString, name);
        QDialogButtonBox box(button);
        box.show();
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(box.button(button));
        QVERIFY(iface);
        QCOMPARE(iface->text(A::Name), name);
    }

    // Qt's own file dialog, as "Importer une musique…" and "Ouvrir un programme…" show it.
    void fileDialogInFrench()
    {
        QFileDialog dialog(nullptr, QStringLiteral("Importer une musique"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.show();
        QStringList names;
        for (QPushButton *b : dialog.findChild<QDialogButtonBox *>()->findChildren<QPushButton *>())
            names << QAccessible::queryAccessibleInterface(b)->text(A::Name);
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("Annuler"), QStringLiteral("Ouvrir")}));
    }

    // A dialog's field, made as any QLineEdit: its line is its whole text at its last
    // character (Qt's own answer lacked that character), and typing into it still works.
    void dialogFieldsReadWhole()
    {
        QLineEdit field;
        field.setText(QStringLiteral("Cours du jeudi"));
        field.show();
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&field);
        QCOMPARE(iface->role(), A::EditableText);
        QVERIFY(iface->state().editable);
        int s = 0, e = 0;
        QCOMPARE(iface->textInterface()->textAtOffset(13, A::LineBoundary, &s, &e),
                 QStringLiteral("Cours du jeudi"));
        QCOMPARE(iface->textInterface()->textAtOffset(14, A::WordBoundary, &s, &e),
                 QStringLiteral("jeudi"));
        iface->editableTextInterface()->replaceText(9, 14, QStringLiteral("lundi"));
        QCOMPARE(field.text(), QStringLiteral("Cours du lundi"));
        // A password's signs, never its text.
        field.setEchoMode(QLineEdit::Password);
        QVERIFY(!iface->text(A::Value).contains(QStringLiteral("lundi")));
    }
};

int main(int argc, char **argv)
{
    Toolkit::TApplication application(argc, argv);
    tst_Application test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_application.moc"
