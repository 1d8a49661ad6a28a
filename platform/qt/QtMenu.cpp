#include <platform/qt/QtMenu.h>

#include <platform/foundation/RunLoop.h>
#include <platform/ui/Menu.h>
#include <platform/ui/MenuItem.h>

#include <QAction>
#include <QImage>
#include <QMenu>

#include <cmath>
#include <utility>
#include <vector>

namespace ns::qt {

namespace {

// Qt reads one '&' as the mark of a mnemonic; a title shows as it is written.
QString menuText(const std::string& title)
{
    return QString::fromStdString(title).replace(QLatin1Char('&'), QLatin1String("&&"));
}

}

std::shared_ptr<MenuItem> trackMenu(Menu& menu, QPoint corner, bool upward)
{
    QMenu shown;
    // NOTE: separators that hidden items leave first, last or side by side are collapsed by QMenu.
    shown.setSeparatorsCollapsible(true);
    // NOTE: the items are held weakly: the menu may change while it is open (a screen comes or
    // goes), and an item that has left it must not count as chosen.
    std::vector<std::weak_ptr<MenuItem>> items;
    for (auto& item : menu.items()) {
        if (item->isHidden())
            continue;
        if (item->isSeparatorItem()) {
            shown.addSeparator();
            continue;
        }
        auto* action = shown.addAction(menuText(item->title()));
        action->setEnabled(item->isEnabled());
        if (item->state() == 1) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        action->setData(static_cast<qulonglong>(items.size()));
        items.push_back(item);
    }

    std::shared_ptr<MenuItem> chosen;
    bool open = true;
    QObject::connect(&shown, &QMenu::triggered, &shown, [&](QAction* action) {
        auto index = action->data().toULongLong();
        if (index < items.size())
            chosen = items[index].lock();
    });
    QObject::connect(&shown, &QMenu::aboutToHide, &shown, [&] {
        if (std::exchange(open, false))
            RunLoop::main().stop();
    });
    shown.setMinimumWidth(static_cast<int>(std::ceil(menu.minimumWidth())));
    shown.popup(upward ? corner - QPoint(0, shown.sizeHint().height()) : corner);
    // NOTE: not exec(): Qt's own loop would run none of ns's timers, queued work or display passes.
    // A choice is made in the same input event that hides the menu, so it is known once the loop
    // has stopped; the loop also goes on when something else stopped it first, unless every run
    // is ending (a terminate): then the menu closes with no choice.
    auto& loop = RunLoop::main();
    while (open && shown.isVisible() && !loop.isStoppingAll())
        loop.run(RunLoopMode::EventTracking);
    if (std::exchange(open, false)) {
        shown.hide();
        return nullptr;
    }
    return chosen;
}

void prepareMenus()
{
    QMenu menu;
    menu.addAction(QStringLiteral("Preferences…"));
    menu.addSeparator();
    auto* checked = menu.addAction(QStringLiteral("Quit"));
    checked->setCheckable(true);
    checked->setChecked(true);
    menu.addAction(QStringLiteral("Disabled"))->setEnabled(false);
    menu.ensurePolished();
    QImage picture(menu.sizeHint(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    menu.render(&picture);
}

}
