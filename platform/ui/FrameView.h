#pragma once

#include <platform/ui/View.h>

namespace ns {

// The root of a window's view tree: it spans the whole window and holds the title bar's place,
// the standard buttons and the content view. The title bar is the top TitleBarHeight points of a
// titled window.
class FrameView final : public View {
    NS_OBJECT(FrameView, View)
public:
    using View::View;

    // The title bar in the frame view's coordinates; empty for a window without one.
    Rect titleBarRect() const;

    void drawRect(Rect dirtyRect) override;
    void mouseDown(const Event&) override;
};

}
