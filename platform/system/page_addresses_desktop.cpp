#include "platform/system/page_addresses.h"

// Linux and Windows: the program's pages are files on the disk.

namespace tessarin::platform {

bool own_pages_are_on_the_site() {
    return false;
}

} // namespace tessarin::platform
