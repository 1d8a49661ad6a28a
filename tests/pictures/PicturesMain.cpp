// Renders every picture through the painter context on Qt's offscreen platform into
// FOLDER/NAME@1x.png and FOLDER/NAME@2x.png, and prints their paths. With --switch-images,
// --status-icons or --app-icons it renders the switch's images, the status icons or the program's
// icon into FOLDER instead (they live in resources/).
#include "Pictures.h"

#include <platform/qt/QtFontMetrics.h>

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    std::string option = argc == 3 ? argv[1] : "";
    bool switchImages = option == "--switch-images";
    bool statusIcons = option == "--status-icons";
    bool appIcons = option == "--app-icons";
    if (argc != 2 && !switchImages && !statusIcons && !appIcons) {
        std::fprintf(stderr, "usage: %s [--switch-images | --status-icons | --app-icons] FOLDER\n", argv[0]);
        return 2;
    }
    std::filesystem::path folder = argv[argc - 1];
    std::filesystem::create_directories(folder);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("XDG_RUNTIME_DIR") && option.empty()) {
        auto runtime = folder / ".runtime";
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    QGuiApplication application(argc, argv);
    ns::qt::installQtFontMetrics();
    if (switchImages) {
        dw::pictures::writeSwitchImages(folder);
        return 0;
    }
    if (statusIcons) {
        dw::pictures::writeStatusIcons(folder);
        return 0;
    }
    if (appIcons) {
        dw::pictures::writeApplicationIcons(folder);
        return 0;
    }

    int failures = 0;
    for (const auto& picture : dw::pictures::allPictures(folder / "images")) {
        for (int scale : { 1, 2 }) {
            auto file = folder / (picture.name + "@" + std::to_string(scale) + "x.png");
            if (dw::pictures::render(picture, scale).save(QString::fromStdString(file.string()))) {
                std::printf("%s\n", file.c_str());
            } else {
                std::fprintf(stderr, "Could not write %s\n", file.c_str());
                ++failures;
            }
        }
    }
    return failures ? 1 : 0;
}
