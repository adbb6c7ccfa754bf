// The unit tests run under node, which has no navigator; SDL's gamepad part asks the browser's
// gamepad API there. An empty one answers as a browser without that API does: the gamepad part
// stays off, and SDL's own virtual joysticks work as on the desktop.
if (typeof navigator === 'undefined') {
    globalThis.navigator = {};
}
