#include "platform/system/home_page.h"
#include "platform/system/url_opener.h"

// Linux and Windows: the browser is opened at the page.

namespace tessarin::platform {

void offer_home_page(const std::string& url) {
    if (!url.empty()) {
        open_url(url);
    }
}

} // namespace tessarin::platform
