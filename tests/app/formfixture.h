// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window as the window tests drive it: shown in its plain (not maximised) state.

#include <app/assembly.h>
#include <app/window/unit1.h>
#include <browser/repertoires.h>

#include <fixture.h>

#include <QTest>

#include <memory>

// A fresh window at 900x700 over a library tree made current for the test; open() in init(),
// close() in cleanup().
struct FormFixture
{
    void open(const QByteArrayList &library)
    {
        Unit1::resetState();
        tree = std::make_unique<TreeFixture>(library);
        form = std::make_unique<TForm1>();
        parts = assembleWindow(*form);
        form->setWindowState(Qt::WindowNoState);
        form->resize(900, 700);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void close()
    {
        form.reset();
        tree.reset();
    }

    std::unique_ptr<TreeFixture> tree;
    std::unique_ptr<TForm1> form;
    WindowParts parts; // owned by the window
};

// The folder tree's root node of that name, or null.
inline Toolkit::TTreeNode *rootFolder(const QByteArray &name)
{
    for (int i = 0; i < Unit1::Repertoires->topLevelItemCount(); ++i) {
        if (Toolkit::TTreeView::Text(Unit1::Repertoires->topLevelItem(i)) == name)
            return Unit1::Repertoires->topLevelItem(i);
    }
    return nullptr;
}

// Shows the window in its plain state and resizes it so that its outer size, frame included,
// becomes w x h once the window manager has framed it; the caller waits for that size.
inline void showAtOuterSize(TForm1 &form, int w, int h)
{
    form.setWindowState(Qt::WindowNoState);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QSize margins = form.frameGeometry().size() - form.geometry().size();
    form.resize(w - margins.width(), h - margins.height());
}
