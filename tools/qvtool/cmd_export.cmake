list(APPEND QVTOOL_DEPS qv_document qv_layout_templates)
