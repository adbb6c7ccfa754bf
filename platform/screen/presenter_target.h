#pragma once

// The two ways of presenting share this (presenter.cpp, renderer_path.cpp): a path's state, and
// copying a frame into pixels of another format.

#include "platform/screen/presenter.h"
#include "platform/screen/scaling.h"

#include <SDL.h>
#include <string>

namespace tessarin::platform {

// The state of one presentation path.
class PresentTarget {
public:
    virtual ~PresentTarget() = default;
    // Takes the frame, to be shown at the placement; `whole` when the window lost what it
    // showed, so nothing of the last frame may be kept.
    virtual void upload(const SDL_Surface& frame, const Placement& placement, bool whole) = 0;
    // Shows what the last upload changed.
    virtual void show() = 0;
    // Shows the whole window again.
    virtual void repaint() = 0;
    // True when show() waits for the vertical blank by itself.
    virtual bool waits_for_vblank() const = 0;
    virtual std::string description() const = 0;
};

// Copies the frame's pixels into `pixels` (of the given format and pitch), converting the
// format without any blending, clipped to width x height.
void copy_frame(const SDL_Surface& frame, void* pixels, int pitch, Uint32 format, int width,
                int height);

} // namespace tessarin::platform
