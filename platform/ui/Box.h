#pragma once

#include <platform/ui/View.h>

#include <string>

namespace ns {

// A group of controls: a rounded, lightly filled panel with an optional title above its top
// edge. What it groups are its subviews.
class Box : public View {
    NS_MAKEABLE_OBJECT(Box, View)
public:
    Box() = default;
    explicit Box(Rect frame) : View(frame) { }

    const std::string& title() const { return m_title; }
    // An empty title draws none, and the panel fills the whole box.
    void setTitle(std::string title);
    // The panel under the title, in the box's coordinates.
    Rect borderRect() const;

    void drawRect(Rect dirtyRect) override;
    bool setInterfaceProperty(const std::string& name, const std::string& text) override;

private:
    static constexpr double CornerRadius = 6;

    std::string m_title;
};

}
