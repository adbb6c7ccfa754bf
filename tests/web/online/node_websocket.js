// node has no WebSocket of its own (before version 22); Debian's ws module stands in for the
// browser's, found through NODE_PATH=/usr/share/nodejs or where Debian puts it.
if (typeof WebSocket === 'undefined' && typeof require === 'function') {
    try {
        globalThis.WebSocket = require('ws');
    } catch (e) {
        try {
            globalThis.WebSocket = require('/usr/share/nodejs/ws');
        } catch (e2) {
            console.error('no WebSocket for node: install node-ws');
        }
    }
}
