#pragma once

#include <kit/NVModuleViewController.h>

// The Welcome page: what the program does and where its icon lives, all of it in its interface file.
class XSIntroModule : public NVModuleViewController {
    NS_MAKEABLE_OBJECT(XSIntroModule, NVModuleViewController)
public:
    XSIntroModule();

    std::string moduleTitle() const override { return "Welcome"; }
    bool moduleIsResizable() const override { return false; }
};
