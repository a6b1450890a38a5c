#pragma once
// The toolkit's own texts (the editors' edit menus, key names) in Simplified Chinese.

namespace pindrel {

// Installs the toolkit's zh_CN translations once per process, whatever the system's
// locale; does nothing where they are not installed. True when they are in use.
bool load_toolkit_texts();

} // namespace pindrel
