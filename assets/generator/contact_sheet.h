#pragma once

#include "assets/generator/font.h"
#include "assets/generator/image.h"

#include <string>
#include <vector>

namespace tessarin::assets {

struct NamedPicture {
    std::string name;
    Image image;
};

// Every picture enlarged by its scale, side by side in rows, each with its name below it;
// transparent icon pixels show on a chequered ground.
struct SheetRow {
    int scale = 1;
    std::vector<const NamedPicture*> pictures;
};

Image draw_contact_sheet(const Font& font, const std::vector<SheetRow>& rows);

} // namespace tessarin::assets
