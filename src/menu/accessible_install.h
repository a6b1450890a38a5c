#pragma once
// Putting the program's own accessible interfaces in place of the toolkit's: a factory is
// installed once, and an interface the toolkit made for an object before the factory
// could (a screen reader already listening while the object was being built) is dropped,
// since it would be kept in place of ours.
#include <QAccessible>

namespace pindrel {

template <typename Ours>
void use_own_accessible(QAccessible::InterfaceFactory factory, QObject* object) {
    static const bool installed = [factory] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(object);
        made && !dynamic_cast<Ours*>(made)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

} // namespace pindrel
