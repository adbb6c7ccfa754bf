#include "platform/system/home_page.h"

#include <emscripten.h>

// The browser: a pop-up that no tap asked for is blocked, so the page shows the link and the
// player opens it. The page's element #home-page (a link, hidden until it has an address)
// takes the address; a page without one (node) shows nothing.

namespace tessarin::platform {

namespace {

// clang-format off
EM_JS(void, show_home_page_link, (const char* url), {
    if (typeof document === "undefined") {
        return;
    }
    const link = document.getElementById("home-page");
    if (link) {
        link.href = UTF8ToString(url);
        link.hidden = false;
    }
});
// clang-format on

} // namespace

void offer_home_page(const std::string& url) {
    if (!url.empty()) {
        show_home_page_link(url.c_str());
    }
}

} // namespace tessarin::platform
