list(APPEND QVTOOL_DEPS qv_export)
