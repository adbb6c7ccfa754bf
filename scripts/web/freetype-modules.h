/* The FreeType modules the browser program is built with (FT_CONFIG_MODULES_H, scripts/web/
 * deps.sh): the faces it brings are all TrueType, so only the TrueType driver, the tables it
 * reads, the hinter for faces without hints of their own and the two rasterizers; every other
 * font format's driver is left out of the download. */
FT_USE_MODULE(FT_Module_Class, autofit_module_class)
FT_USE_MODULE(FT_Driver_ClassRec, tt_driver_class)
FT_USE_MODULE(FT_Module_Class, psnames_module_class)
FT_USE_MODULE(FT_Module_Class, sfnt_module_class)
FT_USE_MODULE(FT_Renderer_Class, ft_smooth_renderer_class)
FT_USE_MODULE(FT_Renderer_Class, ft_raster1_renderer_class)
