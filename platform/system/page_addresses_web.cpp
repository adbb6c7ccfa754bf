#include "platform/system/page_addresses.h"

// The browser: the site serves the program's pages beside the program's own page.

namespace tessarin::platform {

bool own_pages_are_on_the_site() {
    return true;
}

} // namespace tessarin::platform
