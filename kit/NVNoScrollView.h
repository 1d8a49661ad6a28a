#pragma once

#include <platform/ui/ScrollView.h>

// A scroll view that ignores the wheel and swipes: the events go nowhere, not even up the chain.
class NVNoScrollView : public ns::ScrollView {
    NS_MAKEABLE_OBJECT(NVNoScrollView, ns::ScrollView)
public:
    using ScrollView::ScrollView;

    void scrollWheel(const ns::Event&) override { }
    void swipeWithEvent(const ns::Event&) override { }
};
