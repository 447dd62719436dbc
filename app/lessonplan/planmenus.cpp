// SPDX-License-Identifier: GPL-3.0-or-later
#include "planmenus.h"

#include "planeditor.h"
#include "planrun.h"
#include <app/window/listmenu.h>
#include <app/window/unit1.h>

#include <toolkit/guard.h>

#include <QLabel>
#include <QShortcut>

// Keeps no pointer to the editor: it is looked up by type among the window's direct children and
// built only when none is found. The menu entries and Ctrl+P all pass through this lookup.
PlanEditor *planEditorOf(TForm1 &form, PlanRun &run)
{
    if (auto *editor = form.findChild<PlanEditor *>(QString(), Qt::FindDirectChildrenOnly))
        return editor;
    return new PlanEditor(run, &form);
}

PlanEditor *showPlanEditor(TForm1 &form, PlanRun &run)
{
    PlanEditor *editor = planEditorOf(form, run);
    editor->show();
    // For an editor already open behind another window, show() alone changes nothing.
    editor->raise();
    editor->activateWindow();
    return editor;
}

void addPlanMenus(TForm1 &form, PlanRun &run)
{
    const auto show = [&form, &run] { showPlanEditor(form, run); };
    form.VariantsMenu->addEntry(QStringLiteral("Ajouter au programme"), [&form, &run] {
        // Empty when the variant was added; otherwise the reason, such as no variant chosen,
        // written once the editor is up.
        const QString refused = run.addChosen();
        PlanEditor *editor = showPlanEditor(form, run);
        if (!refused.isEmpty())
            editor->status->setText(refused);
    });
    form.VariantsMenu->addEntry(QStringLiteral("Programme du cours…"), show);
    form.MusicsMenu->addEntry(QStringLiteral("Programme du cours…"), show);
    auto *editorKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), &form);
    // With run as context, the connection ends when run is destroyed, which show refers to.
    QObject::connect(editorKey, &QShortcut::activated, &run, Toolkit::guarded(show));
}
