#include "Pictures.h"

namespace dw::pictures {

std::vector<Picture> kitPictures()
{
    return {};
}

}
