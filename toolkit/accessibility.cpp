// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility.h"

#include "announcer.h"
#include "editaccessible.h"
#include "form.h"
#include "progressbar.h"
#include "updown.h"

#include <QAccessibleWidget>
#include <QLineEdit>

namespace Toolkit {

namespace {

// The bar reads as a progress bar whose value is its position within 0..Max, so that a screen
// reader can tell how far a music has played when it is asked to.
class ProgressBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit ProgressBarAccessible(TProgressBar *bar)
        : QAccessibleWidget(bar, QAccessible::ProgressBar)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Value)
            return QAccessibleWidget::text(t);
        const int max = bar()->Max();
        const int percent = max > 0 ? int(int64_t(bar()->Position()) * 100 / max) : 0;
        return QString::number(percent) + QLatin1Char('%');
    }

    QVariant currentValue() const override { return bar()->Position(); }
    // The position follows the music; it is not the user's to set.
    void setCurrentValue(const QVariant &) override { }
    QVariant maximumValue() const override { return bar()->Max(); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 0; }

private:
    TProgressBar *bar() const { return static_cast<TProgressBar *>(widget()); }
};

QAccessibleInterface *interfaceFor(const QString &className, QObject *object)
{
    // Asked for each class of the object from the most derived up, so these names win over
    // Qt's answer for QWidget.
    if (className == QLatin1String(TProgressBar::staticMetaObject.className()))
        return new ProgressBarAccessible(static_cast<TProgressBar *>(object));
    if (className == QLatin1String(TForm::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    if (className == QLatin1String(TAnnouncer::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
    // Every line edit, the window's read-only fields and the fields typed in alike (the name
    // of a plan, of a variant, a cell of a table being edited).
    if (className == QLatin1String(QLineEdit::staticMetaObject.className()))
        return editAccessible(static_cast<QLineEdit *>(object));
    if (className == QLatin1String(TUpDown::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Grouping);
    return nullptr;
}

} // namespace

void installAccessibleInterfaces()
{
    static const bool installed = [] {
        QAccessible::installFactory(interfaceFor);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace Toolkit
