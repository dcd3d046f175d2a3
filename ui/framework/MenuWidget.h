#pragma once

class CMenu;
class QMenu;

// A menu's entries as toolkit actions, each carrying its id: for the popup
// the program tracks and for the menu a tray host draws.
void AddMenuItems(QMenu& widget, const CMenu& menu);
