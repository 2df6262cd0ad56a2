# Files a unity build compiles on their own. Each defines, in its own
# anonymous namespace or as a file-local name, something another file of the
# same target defines too (or opens a namespace the others must not see), so
# the two cannot share a translation unit. A new clash shows as a
# redefinition or an ambiguity in a "unity_N_cxx.cxx" file: rename the
# helper, or add the later file here. Each line: a target, then the file
# (from the source root).
set(qv_unity_alone
  app_tests tests/app/clips_gui_test.cpp
  app_tests tests/app/open_routes_gui_test.cpp
  app_tests tests/app/printing_gui_test.cpp
  app_tests tests/app/repaint_gui_test.cpp
  app_tests tests/app/script_keys_gui_test.cpp
  app_tests tests/app/window_test.cpp
  convert_mtef_tests tests/convert/mtef/mteffallback_test.cpp
  convert_mtef_tests tests/convert/mtef/mtefimport_test.cpp
  convert_qvf_tests tests/convert/qvf/qvftargets_test.cpp
  convert_qvf_tests tests/convert/qvf/qvftext_test.cpp
  convert_readers_tests tests/convert/readers/latex_test.cpp
  convert_readers_tests tests/convert/readers/mathml_hostile_test.cpp
  convert_readers_tests tests/convert/readers/mathml_roundtrip_test.cpp
  convert_readers_tests tests/convert/readers/mathml_tree_test.cpp
  convert_readers_tests tests/convert/readers/plaintex_roundtrip_test.cpp
  convert_readers_tests tests/convert/readers/reading_limits_test.cpp
  convert_readers_tests tests/convert/readers/speech_test.cpp
  convert_readers_tests tests/convert/readers/text_roundtrip_test.cpp
  dialogs_tests tests/dialogs/kit_test.cpp
  dialogs_tests tests/dialogs/stylesheet_test.cpp
  document_tests tests/document/nesting_limit_test.cpp
  document_tests tests/document/pictures_roundtrip_test.cpp
  document_tests tests/document/pictures_test.cpp
  document_tests tests/document/text_test.cpp
  editor_tests tests/editor/save_reopen_test.cpp
  export_tests tests/export/vector_corpus_test.cpp
  layout_templates_tests tests/layout/templates/incremental_templates_test.cpp
  platform_tests tests/platform/fontlibrary_test.cpp
  qv_convert_model convert/model/mlcharacter.cpp
  qv_convert_model convert/model/mlelement.cpp
  qv_convert_model convert/model/mlerror.cpp
  qv_convert_model convert/model/mlinfo.cpp
  qv_convert_model convert/model/mltables.cpp
  qv_convert_model convert/model/mlxml.cpp
  qv_convert_mtef convert/mtef/mlmtef_tmpl.cpp
  qv_convert_mtef convert/mtef/mteffallback.cpp
  qv_convert_mtef convert/mtef/mteffallback_tmpl.cpp
  qv_convert_mtef convert/mtef/mteffallback_v5.cpp
  qv_convert_qvf convert/qvf/qvftemplates.cpp
  qv_convert_readers convert/readers/asciimath/asciimathtokens.cpp
  qv_convert_readers convert/readers/latex/latexboxes.cpp
  qv_convert_readers convert/readers/latex/latexfences.cpp
  qv_convert_readers convert/readers/latex/latexfonts.cpp
  qv_convert_readers convert/readers/latex/latexlexer.cpp
  qv_convert_readers convert/readers/latex/latexsymbols.cpp
  qv_convert_readers convert/readers/latex/mllatex.cpp
  qv_convert_readers convert/readers/mathml/mlmathml_tokens.cpp
  qv_convert_readers convert/readers/plaintex/plaintex_writer.cpp
  qv_convert_readers convert/readers/speech/speechfences.cpp
  qv_convert_readers convert/readers/speech/speechtokens.cpp
  qv_core core/ceqn.cpp
  qv_core core/hooks.cpp
  qv_core core/qvfreader.cpp
  qv_core core/qvfwriter.cpp
  qv_core core/stream.cpp
  qv_dialogs dialogs/colorwindow.cpp
  qv_dialogs dialogs/fence_dlgs.cpp
  qv_dialogs dialogs/fontbox.cpp
  qv_dialogs dialogs/matrix_dlg.cpp
  qv_dialogs_wx_register dialogs/wx/format_register.cpp
  qv_dialogs_wx_register dialogs/wx/impexp_sheet_register.cpp
  qv_dialogs_wx_register dialogs/wx/notice_register.cpp
  qv_dialogs_wx_register dialogs/wx/stylesheet_register.cpp
  qv_document document/recentfiles.cpp
  qv_document document/render.cpp
  qv_document document/viewpopup.cpp
  qv_editor editor/align_nudge.cpp
  qv_editor editor/attributes.cpp
  qv_editor editor/caret.cpp
  qv_editor editor/delete_actions.cpp
  qv_editor editor/mouse.cpp
  qv_editor editor/palette_templates.cpp
  qv_editor editor/paste.cpp
  qv_editor editor/selection_walk.cpp
  qv_editor editor/shortcuts.cpp
  qv_export export/psnames.cpp
  qv_export export/shape_frames.cpp
  qv_export export/shape_strokes.cpp
  qv_export export/svgfonts.cpp
  qv_export export/svgwriter.cpp
  qv_layout layout/element_draw.cpp
  qv_layout layout/glyph_output.cpp
  qv_layout layout/inserts.cpp
  qv_layout layout/multibox_layout.cpp
  qv_layout layout/row_spacing.cpp
  qv_layout layout/sizing.cpp
  qv_layout layout/small_layout.cpp
  qv_layout_symbols layout/symbols/division_signs.cpp
  qv_layout_symbols layout/symbols/frame_outline.cpp
  qv_layout_symbols layout/symbols/rules.cpp
  qv_layout_symbols_register layout/symbols/variables_register.cpp
  qv_layout_templates layout/templates/bars.cpp
  qv_layout_templates layout/templates/opboxes.cpp
  qvtool tools/qvtool/cmd_convert_latex.cpp
  qvtool tools/qvtool/cmd_convert_plaintex.cpp
  qvtool tools/qvtool/cmd_convert_speech_in.cpp
  qvtool tools/qvtool/cmd_export.cpp
  qvtool tools/qvtool/cmd_export_text.cpp
  qvtool tools/qvtool/cmd_render.cpp
  tools_tests tests/convert/qvf/qvf_helpers.cpp
  tools_tests tests/tools/convert_plaintex_test.cpp
  tools_tests tests/tools/convert_text_in_test.cpp
  tools_tests tests/tools/export_tex_test.cpp
  tools_tests tests/tools/export_text_test.cpp
  tools_tests tests/tools/mathml_corpus_test.cpp
  tools_tests tests/tools/render_test.cpp
)

list(LENGTH qv_unity_alone n)
if(n GREATER 0)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET qv_unity_alone ${i} target)
    list(GET qv_unity_alone ${j} file)
    if(TARGET ${target})
      set_source_files_properties(${PROJECT_SOURCE_DIR}/${file} TARGET_DIRECTORY ${target}
                                  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endif()
