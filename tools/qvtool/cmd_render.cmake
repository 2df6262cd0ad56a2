list(APPEND QVTOOL_DEPS qv_layout qv_platform)
