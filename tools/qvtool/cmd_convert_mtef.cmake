list(APPEND QVTOOL_DEPS qv_convert_mtef)
