#!/usr/bin/python3
# What a screen reader sees of a program's windows, read over AT-SPI (the session bus of the
# environment): one line per element below each window of the application named argv[1],
# "ROLE<TAB>NAME<TAB>STATES<TAB>ACTIONS<TAB>FRAME<TAB>TEXT", after a line
# "window<TAB>TITLE<TAB>FRAME<TAB>SHOWN" (SHOWN: "showing" or empty); a frame is "X,Y,WIDTH,HEIGHT"
# on the screen, TEXT the element's text content (empty for one without any). With
# "--do NAME ACTION" it does the action of the first element
# so named and prints "done" (or "not found").
#
# With "--menus" it runs until it is ended and prints each pop-up menu of that application as it
# opens: "menu<TAB>FRAME", a line per item as above, then "end". (The toolkit leaves pop-up menus out
# of the tree below the application; they are found through the event that shows them.)
import sys

import pyatspi


def states(element):
    names = []
    state = element.getState()
    for s, name in ((pyatspi.STATE_FOCUSED, "focused"), (pyatspi.STATE_CHECKED, "checked"),
                    (pyatspi.STATE_SENSITIVE, "enabled"), (pyatspi.STATE_FOCUSABLE, "focusable")):
        if state.contains(s):
            names.append(name)
    return ",".join(names)


def actions(element):
    try:
        action = element.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def frame(element):
    try:
        extents = element.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except NotImplementedError:
        return ""
    return f"{extents.x},{extents.y},{extents.width},{extents.height}"


def text(element):
    try:
        content = element.queryText()
    except NotImplementedError:
        return ""
    return content.getText(0, -1)


def line(element):
    return f"{element.getRoleName()}\t{element.name}\t{states(element)}\t{','.join(actions(element))}\t{frame(element)}\t{text(element)}"


def walk(element, visit):
    for i in range(element.childCount):
        child = element.getChildAtIndex(i)
        if child is None:
            continue
        visit(child)
        walk(child, visit)


def watch_menus(name):
    def shown(event):
        menu = event.source
        try:
            if not event.detail1 or menu.getRoleName() != "popup menu" or menu.getApplication().name != name:
                return
            lines = [f"menu\t{frame(menu)}"]
            for i in range(menu.childCount):
                item = menu.getChildAtIndex(i)
                if item is not None and item.getRoleName() != "separator":
                    lines.append(line(item))
        except Exception as error:  # the menu closed while it was read
            lines = ["menu\t", f"error\t{error}"]
        print("\n".join(lines + ["end"]), flush=True)

    pyatspi.Registry.registerEventListener(shown, "object:state-changed:showing")
    print("watching", flush=True)
    pyatspi.Registry.start()


desktop = pyatspi.Registry.getDesktop(0)
if len(sys.argv) > 2 and sys.argv[2] == "--menus":
    watch_menus(sys.argv[1])
    sys.exit(0)
apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
apps = [app for app in apps if app is not None and app.name == sys.argv[1]]
if len(sys.argv) > 4 and sys.argv[2] == "--do":
    found = []
    for app in apps:
        walk(app, lambda e: found.append(e) if e.name == sys.argv[3] and sys.argv[4] in actions(e) else None)
    if found:
        action = found[0].queryAction()
        action.doAction(actions(found[0]).index(sys.argv[4]))
        print("done")
    else:
        print("not found")
    sys.exit(0)
for app in apps:
    for i in range(app.childCount):
        window = app.getChildAtIndex(i)
        showing = "showing" if window.getState().contains(pyatspi.STATE_SHOWING) else ""
        print(f"window\t{window.name}\t{frame(window)}\t{showing}")
        walk(window, lambda e: print(line(e)))
