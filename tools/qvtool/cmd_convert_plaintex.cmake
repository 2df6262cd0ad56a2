# The plain-TeX dialect's reader and writer; the model's reader of its QVF text needs the element kinds.
list(APPEND QVTOOL_DEPS qv_convert_readers qv_layout_templates)
