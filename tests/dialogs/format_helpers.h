// The format dialogs' tests: a document whose palette buttons and commands
// open the dialogs through a scripted runner, and the text of its settings
// and content for comparisons.
#pragma once

#include "../document/document_helpers.h"
#include "core/qvfwriter.h"
#include "dialogs/format_commands.h"
#include "dialogs/kit.h"

#include <gtest/gtest.h>

#include <string>

namespace ft {

class FormatTest : public dt::DocTest {
 protected:
  void SetUp() override {
    qv::dlg::InstallFormatDialogs();
    dt::DocTest::SetUp();
    qv::dlg::set_modal_runner(&runner);
  }
  void TearDown() override {
    qv::dlg::set_modal_runner(nullptr);
    dt::DocTest::TearDown();
  }
  // Settings and content as QVF text: what a dialog must leave alone.
  std::string text() const {
    mystring out;
    ceqn_export_mgr::reset_font_table();
    ceqn_export_mgr::write_settings(doc.get(), out);
    ceqn_export_mgr::write_content(doc.get(), out);
    ceqn_export_mgr::reset_font_table();
    return out.str();
  }
  int undos() const { return doc->action_mgr.undo_count; }
  void script(qv::dlg::ScriptedRunner::Script s) { runner.scripts.push_back(std::move(s)); }
  bool run(int command) { return doc->run(command); }
  ceq* first() const { return doc->root ? doc->root->child : nullptr; }

  qv::dlg::ScriptedRunner runner;
};

}  // namespace ft
