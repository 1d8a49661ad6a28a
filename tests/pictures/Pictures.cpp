/*
 * Gathers the pictures of the separate factories into one list, finds one by name and renders it
 * to an image. A picture's drawing code runs only when render calls its draw function, so building
 * the list draws none of them. The remaining helpers serve that drawing code: one draws a view
 * tree, the other supplies a small PNG.
 */
#include "Pictures.h"

#include <platform/qt/PainterContext.h>

#include <QPainter>

#include <stdexcept>

namespace dw::pictures {

std::vector<Picture> allPictures(const std::filesystem::path& scratch)
{
    auto result = graphicsPictures();
    // The returned vector lives until its loop ends, so its elements can be moved out instead of
    // copied.
    for (auto& picture : kitPictures(scratch))
        result.push_back(std::move(picture));
    for (auto& picture : buttonPictures())
        result.push_back(std::move(picture));
    for (auto& picture : controlPictures())
        result.push_back(std::move(picture));
    for (auto& picture : focusRingPictures())
        result.push_back(std::move(picture));
    for (auto& picture : tablePictures(scratch))
        result.push_back(std::move(picture));
    for (auto& picture : switchPictures())
        result.push_back(std::move(picture));
    for (auto& picture : mainWindowPictures(scratch))
        result.push_back(std::move(picture));
    for (auto& picture : statusItemPictures())
        result.push_back(std::move(picture));
    for (auto& picture : corvennaPictures())
        result.push_back(std::move(picture));
    return result;
}

Picture pictureNamed(const std::string& name, const std::filesystem::path& scratch)
{
    // Builds the whole list on each call; if two pictures share a name, the earlier one wins.
    for (auto& picture : allPictures(scratch))
        if (picture.name == name)
            return picture;
    throw std::invalid_argument("no picture named " + name);
}

QImage render(const Picture& picture, double scale)
{
    return ns::qt::PainterContext::render(picture.size, scale, [&](ns::GraphicsContext& context) {
        // Restoring the state keeps the page's white fill colour from carrying over into the
        // picture's own drawing.
        context.saveGraphicsState();
        context.setFillColor(ns::Color::calibratedWhite(1, 1));
        context.fillRect(ns::makeRect(0, 0, picture.size.width, picture.size.height));
        context.restoreGraphicsState();
        picture.draw(context);
    });
}

void drawView(ns::GraphicsContext& context, ns::View& view)
{
    context.saveGraphicsState();
    context.concat(ns::AffineTransform::translation(view.frame().minX(), view.frame().minY()));
    view.display();
    context.restoreGraphicsState();
}

std::filesystem::path badgeImage(const std::filesystem::path& folder)
{
    auto file = folder / "badge.png";
    // An existing file is returned as it is, so a changed pattern shows only in a folder without
    // badge.png.
    if (std::filesystem::exists(file))
        return file;
    std::filesystem::create_directories(folder);
    QImage image(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixelColor(x, y, ((x / 4 + y / 4) % 2) ? QColor(30, 80, 200) : QColor(140, 190, 255));
    image.save(QString::fromStdString(file.string()));
    return file;
}

}
