#pragma once

#include <platform/ui/ClipView.h>
#include <platform/ui/View.h>

#include <memory>

namespace ns {

// A view that shows part of a larger document through its clip view, which spans it, and scrolls
// the document by the wheel. In an interface file its child element becomes the document view.
class ScrollView : public View {
    NS_MAKEABLE_OBJECT(ScrollView, View)
public:
    ScrollView() : ScrollView(Rect {}) { }
    explicit ScrollView(Rect frame);

    std::shared_ptr<ClipView> contentView() const { return m_contentView; }
    std::shared_ptr<View> documentView() const { return m_contentView->documentView(); }
    void setDocumentView(const std::shared_ptr<View>& view);
    Rect documentVisibleRect() const { return m_contentView->documentVisibleRect(); }

    // Scrolls by the event's deltas, in points: a positive vertical delta moves towards the top of
    // the document, a positive horizontal one towards its left edge. The event goes no further.
    void scrollWheel(const Event&) override;
    // A swipe scrolls nothing here.
    virtual void swipeWithEvent(const Event&) { }

    void awakeFromNib() override;

private:
    // NOTE: a view cannot take subviews while it is being made, so the clip view joins at the
    // first call that needs it.
    void attachContentView();

    std::shared_ptr<ClipView> m_contentView;
};

}
