/*
 * Gives lookups and their drop-downs accessible interfaces through a factory that is installed
 * once. The lookup's interface reports the expandable, expanded and collapsed states from whether
 * its drop-down is visible. It also adds the drop-down as one child after its widget children. The
 * drop-down's interface names its parent widget, the lookup, as its parent, so the tree can be
 * walked both ways.
 */
#include "LookupAccessibility.h"

#include "LookupComboBox.h"
#include "LookupDropDown.h"

#include <QAccessibleWidget>

namespace widgets {

namespace {

class LookupComboBoxAccessible : public QAccessibleWidget
{
public:
    explicit LookupComboBoxAccessible(LookupComboBox* lookup)
        : QAccessibleWidget(lookup, QAccessible::ComboBox)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = lookup()->isDroppedDown();
        state.collapsed = !state.expanded;
        return state;
    }

    // The extra child's index is the base count, so child and indexOfChild must both map that
    // index to the drop-down.
    int childCount() const override { return QAccessibleWidget::childCount() + 1; }

    QAccessibleInterface* child(int index) const override
    {
        if (index == QAccessibleWidget::childCount())
            return QAccessible::queryAccessibleInterface(lookup()->dropDown());
        return QAccessibleWidget::child(index);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child && child->object() == lookup()->dropDown())
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    LookupComboBox* lookup() const { return static_cast<LookupComboBox*>(widget()); }
};

// A window's parent would be the application, which does not list pop-ups among its children.
class LookupDropDownAccessible : public QAccessibleWidget
{
public:
    explicit LookupDropDownAccessible(LookupDropDown* dropDown) : QAccessibleWidget(dropDown) {}

    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(widget()->parentWidget());
    }
};

QAccessibleInterface* lookupInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String(LookupComboBox::staticMetaObject.className()))
        return new LookupComboBoxAccessible(static_cast<LookupComboBox*>(object));
    if (className == QLatin1String(LookupDropDown::staticMetaObject.className()))
        return new LookupDropDownAccessible(static_cast<LookupDropDown*>(object));
    // Returning nullptr leaves every other class to the other factories and Qt's own interfaces.
    return nullptr;
}

} // namespace

void installLookupAccessibility()
{
    // A static's initializer runs only on the first call, so the factory is installed once however
    // many lookups are made; the comma expression only gives it a bool value.
    static const bool installed = (QAccessible::installFactory(&lookupInterface), true);
    Q_UNUSED(installed);
}

} // namespace widgets
