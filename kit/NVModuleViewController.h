#pragma once

#include <kit/NVViewController.h>

#include <memory>
#include <optional>
#include <string>

#include <platform/graphics/Image.h>

// A page of the main window: its names, image and flags, and an update hook.
class NVModuleViewController : public NVViewController {
    NS_MAKEABLE_OBJECT(NVModuleViewController, NVViewController)
public:
    NVModuleViewController() = default;

    void awakeFromNib() override;

    virtual std::string moduleTitle() const { return m_moduleTitle; }
    void setModuleTitle(const std::string& title) { m_moduleTitle = title; }
    const std::string& moduleSubTitle() const { return m_moduleSubTitle; }
    void setModuleSubTitle(const std::string& subtitle) { m_moduleSubTitle = subtitle; }
    const ns::ImageRef& moduleImage() const { return m_moduleImage; }
    void setModuleImage(ns::ImageRef image) { m_moduleImage = std::move(image); }
    // When set, the main window shows it in place of moduleTitle.
    const std::optional<std::string>& moduleWindowTitle() const { return m_moduleWindowTitle; }
    void setModuleWindowTitle(std::optional<std::string> title) { m_moduleWindowTitle = std::move(title); }
    bool moduleIsVisible() const { return m_moduleIsVisible; }
    // Also tells the navigation controller, when there is one.
    void setModuleIsVisible(bool visible);
    // YES whatever was stored: a module that is not resizable overrides the getter.
    virtual bool moduleIsResizable() const { return true; }
    void setModuleIsResizable(bool flag) { m_moduleIsResizable = flag; }

    virtual void update() { }

private:
    std::string m_moduleTitle;
    std::string m_moduleSubTitle;
    ns::ImageRef m_moduleImage;
    std::optional<std::string> m_moduleWindowTitle;
    bool m_moduleIsVisible = false;
    bool m_moduleIsResizable = false;
};
