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

// A part of a self-drawn widget a screen reader can press: it has no object and no
// children of its own, and its text is read only.
class AccessibleLeaf : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
};

} // namespace pindrel
