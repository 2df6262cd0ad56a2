list(APPEND QVTOOL_DEPS qv_convert_readers)
list(APPEND QVTOOL_DEPS qv_core qv_layout)
