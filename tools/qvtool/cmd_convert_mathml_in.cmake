# The model's reader of the converter's text needs the element kinds.
list(APPEND QVTOOL_DEPS qv_convert_readers qv_layout_templates)
