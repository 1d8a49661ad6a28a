#pragma once

#include <platform/foundation/Geometry.h>
#include <platform/graphics/GraphicsContext.h>
#include <platform/ui/View.h>

#include <QImage>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace dw::pictures {

// One picture that `make pictures` renders: a name for its files, its size in points and what it
// draws, in y-up coordinates over a white page.
struct Picture {
    std::string name;
    ns::Size size;
    std::function<void(ns::GraphicsContext&)> draw;
};

// Every picture, in the order they are rendered. Images the pictures need are made in `scratch`.
std::vector<Picture> allPictures(const std::filesystem::path& scratch);
std::vector<Picture> graphicsPictures();
std::vector<Picture> kitPictures(const std::filesystem::path& scratch);
std::vector<Picture> controlPictures();
std::vector<Picture> focusRingPictures();
std::vector<Picture> buttonPictures();
std::vector<Picture> tablePictures(const std::filesystem::path& scratch);
std::vector<Picture> switchPictures();
std::vector<Picture> mainWindowPictures(const std::filesystem::path& scratch);
std::vector<Picture> statusItemPictures();
std::vector<Picture> corvennaPictures();

// Renders the switch's three images at 1x and 2x into `folder` (NAME.png, NAME@2x.png).
void writeSwitchImages(const std::filesystem::path& folder);
// Draws the six status icons at 1x and 2x into `folder` (NAME.png, NAME@2x.png).
void writeStatusIcons(const std::filesystem::path& folder);
// The program's icon, app-icon-N.png for the sizes of the desktop's icon theme.
void writeApplicationIcons(const std::filesystem::path& folder);

// The picture of that name; throws when there is none.
Picture pictureNamed(const std::string& name, const std::filesystem::path& scratch);

// The picture over white at `scale` pixels a point, through the painter context.
QImage render(const Picture&, double scale);

// A small PNG made for the pictures, written once into `folder`: a 16 × 16 checker of two blues.
std::filesystem::path badgeImage(const std::filesystem::path& folder);

// Draws a view tree at its frame, as a window's display pass would.
void drawView(ns::GraphicsContext&, ns::View&);

}
