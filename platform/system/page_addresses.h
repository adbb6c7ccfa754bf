#pragma once

// How the program names a page that comes with it (the page about the game) to the browser.

namespace tessarin::platform {

// True where the program itself runs in a page and its files lie beside that page on the same
// site (the browser): a page of its own is then opened by its address relative to the program's
// page. False on the desktop, where such a page is a file opened by its file address.
bool own_pages_are_on_the_site();

} // namespace tessarin::platform
