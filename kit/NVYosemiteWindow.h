#pragma once

#include <platform/ui/Window.h>

#include <memory>

namespace ns {
class TextField;
class View;
}

// A window whose content reaches up under a transparent title bar: the system's title gives way to
// a label the interface file may supply, and the standard buttons stay on top. On the newer
// systems it uses the full-size content style; before them it puts its inner content view over
// the title bar in the frame view and lifts the buttons above it, and answers that inner view as
// its content view.
class NVYosemiteWindow : public ns::Window {
public:
    static const ns::ClassInfo& staticClassInfo();
    const ns::ClassInfo& classInfo() const override { return staticClassInfo(); }

    explicit NVYosemiteWindow(Passkey key) : ns::Window(key) { }

    void awakeFromNib() override;
    void setTitle(const std::string& title) override;
    std::shared_ptr<ns::View> contentView() override;
    void setBackgroundColor(ns::ColorRef color) override;

    void configureContentView();
    void configureYosemite();
    void configureOlder();
    void repositionStandardButtons();
    // The newer path: windows answer titlebarAppearsTransparent.
    static bool supportsFullsizeContentView();

    const std::shared_ptr<ns::TextField>& actualTitleLabel() const { return m_actualTitleLabel; }
    void setActualTitleLabel(std::shared_ptr<ns::TextField> label) { m_actualTitleLabel = std::move(label); }
    const std::shared_ptr<ns::View>& actualContentView() const { return m_actualContentView; }
    void setActualContentView(std::shared_ptr<ns::View> view) { m_actualContentView = std::move(view); }

    bool setInterfaceReference(const std::string& name, const std::shared_ptr<ns::Object>& object) override;

private:
    // Registered wherever the class is known, for interface files that name it.
    static inline const bool s_registered = (static_cast<void>(staticClassInfo()), true);
    std::shared_ptr<ns::View> frameViewOfContent();

    std::shared_ptr<ns::TextField> m_actualTitleLabel;
    std::shared_ptr<ns::View> m_actualContentView;
};
