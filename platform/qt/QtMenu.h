#pragma once

#include <QPoint>

#include <memory>

namespace ns {
class Menu;
class MenuItem;
}

namespace ns::qt {

// Pops `menu` up as a native menu with its top left at `topLeft` (Qt's global coordinates; Qt
// moves it to fit the screen) and tracks it while the main run loop runs in its event-tracking
// mode, display passes included. Answers the item chosen, none when the menu was dismissed.
std::shared_ptr<MenuItem> trackMenu(Menu& menu, QPoint topLeft);

}
