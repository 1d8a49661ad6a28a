#pragma once

#include <QPoint>

#include <memory>

namespace ns {
class Menu;
class MenuItem;
}

namespace ns::qt {

// Pops `menu` up as a native menu with its top left at `corner` (Qt's global coordinates), or its
// bottom left when `upward`; Qt moves it to fit the screen. Tracks it while the main run loop runs
// in its event-tracking mode, display passes included. Answers the item chosen, none when the
// menu was dismissed. Hidden items are left out, an item that is on shows a check mark, and the
// menu is at least the menu's minimum width wide.
std::shared_ptr<MenuItem> trackMenu(Menu& menu, QPoint corner, bool upward);

// Lays out and draws a menu once, off screen and never shown: the style, its palette and the menu
// font's glyphs are then ready for the first menu a person opens.
void prepareMenus();

}
