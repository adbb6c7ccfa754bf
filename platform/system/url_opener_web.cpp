#include "platform/system/url_opener.h"

#include <emscripten.h>

namespace tessarin::platform {

namespace {

// 1 when the browser opened the tab, 0 when it refused (a pop-up blocker answers null). The new
// page gets no handle back to ours.
// clang-format off
EM_JS(int, open_in_new_tab, (const char* url), {
    const tab = window.open(UTF8ToString(url), "_blank");
    if (!tab) {
        return 0;
    }
    tab.opener = null;
    return 1;
});
// clang-format on

} // namespace

void open_url(const std::string& url) {
    if (open_in_new_tab(url.c_str()) == 0) {
        throw UrlOpenError("Cannot open " + url + ": the browser did not open a new tab");
    }
}

} // namespace tessarin::platform
