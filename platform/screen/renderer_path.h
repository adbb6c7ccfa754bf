#pragma once

// Presenting through an SDL renderer (PresentPath::renderer) is a library of its own,
// tessarin_screen_renderer: a program that presents only into its windows' surfaces carries
// none of SDL's renderers (in the browser they would be a tenth of the download).

#include "platform/screen/presenter.h"

#include <string>

namespace tessarin::platform {

// Sets `options` to present through the SDL renderer of the given driver ("software",
// "opengl", ...; empty for SDL's choice).
void use_renderer(PresenterOptions& options, std::string driver = {});

} // namespace tessarin::platform
