# The palette pictures need the palettes' window-free library.
list(APPEND QVTOOL_DEPS qv_palettes_model qv_layout_templates)
