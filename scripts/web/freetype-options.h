/* The FreeType options the browser program is built with (FT_CONFIG_OPTIONS_H, scripts/web/
 * deps.sh): FreeType's own, less the readers of packed faces that the site never brings. Its
 * faces are plain TrueType files: no gzip- or LZW-compressed fonts, no WOFF (whose tables are
 * compressed with zlib) and no Macintosh resource forks. */
#include <freetype/config/ftoption.h>

#undef FT_CONFIG_OPTION_USE_ZLIB
#undef FT_CONFIG_OPTION_USE_LZW
#undef FT_CONFIG_OPTION_MAC_FONTS
#undef FT_CONFIG_OPTION_GUESSING_EMBEDDED_RFORK
