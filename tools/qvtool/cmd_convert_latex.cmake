list(APPEND QVTOOL_DEPS qv_convert_readers)
list(APPEND QVTOOL_DEPS qv_layout_templates)
