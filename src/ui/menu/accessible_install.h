#pragma once
// Putting the program's own accessible interfaces in place of Qt's: a factory is
// installed once, and an interface Qt made for an object before the factory
// could (a screen reader already listening while the object was being built) is dropped,
// since it would be kept in place of ours.
#include <QAccessible>
#include <map>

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

// The interfaces of a self-drawn widget's parts, one per key for as long as the cache
// lives or until the part is dropped: screen readers hold on to them across redraws. Qt's
// registry owns them; the cache deletes them when it goes.
template <typename Key, typename Part> class AccessibleParts {
public:
    AccessibleParts() = default;
    AccessibleParts(const AccessibleParts&) = delete;
    AccessibleParts& operator=(const AccessibleParts&) = delete;
    ~AccessibleParts() {
        for (const auto& [key, id] : _ids)
            QAccessible::deleteAccessibleInterface(id);
    }

    // The part under `key`; `make` builds it the first time.
    template <typename Make> Part* get(const Key& key, Make&& make) {
        if (const auto it = _ids.find(key); it != _ids.end())
            return static_cast<Part*>(QAccessible::accessibleInterface(it->second));
        Part* made = make();
        _ids[key] = QAccessible::registerAccessibleInterface(made);
        return made;
    }
    void drop(const Key& key) {
        if (const auto it = _ids.find(key); it != _ids.end()) {
            QAccessible::deleteAccessibleInterface(it->second);
            _ids.erase(it);
        }
    }

private:
    std::map<Key, QAccessible::Id> _ids;
};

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
