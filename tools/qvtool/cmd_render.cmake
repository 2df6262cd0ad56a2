list(APPEND QVTOOL_DEPS qv_layout_templates qv_platform)
