#pragma once
// Qt's own texts (the editors' edit menus, key names) in Simplified Chinese.

namespace pindrel {

// Installs Qt's zh_CN translations once per process, whatever the system's
// locale; does nothing where they are not installed. True when they are in use.
bool load_qt_texts();

} // namespace pindrel
