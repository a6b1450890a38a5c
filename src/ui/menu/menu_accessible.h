#pragma once
// What screen readers see of a popup menu: its surface's accessible interface has one
// child per entry of the main panel (menu items with their labels, check states and
// separators), a "sub" entry has the entries of its sub-panel as children, and each
// entry has a press action that does what a click on it does.
class QWidget;

namespace pindrel {

class PopupMenu;

// Gives `surface`, the drawing surface of `menu`, the menu's accessible interface.
// Called from the menu's constructor.
void install_menu_accessible(QWidget& surface, PopupMenu& menu);

} // namespace pindrel
