// One reset puts back, as at the start of the process, what a run leaves
// behind in every layer: a test or a new start of the program after it sees
// nothing of it.
#include "convert/model/mlerror.h"
#include "convert/model/mlinfo.h"
#include "convert/model/mlxml.h"
#include "convert/readers/plaintex/plaintex.h"
#include "core/colors.h"
#include "core/hooks.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "editor/paste.h"
#include "export/eps.h"
#include "export/psnames.h"
#include "platform/processstate.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ProcessState, OneResetPutsBackWhatEveryLayerKeeps) {
  // What runs leave behind, one of each owner.
  qv::set_style_set_name_hook([] { return std::string("Kept"); });
  ASSERT_EQ(ceqn_export_mgr::font_id(mystring("Times New Roman")), 0);
  ASSERT_EQ(ceqn_export_mgr::font_id(mystring("Arial")), 1);
  qvf_quiet_read = true;
  std::strcpy(user_default_color.name, "teal");
  SetError(kMlIllegalQvf, "here");
  AddWarning("not converted", "x");
  CurrentFormatCode = 672;
  CurrentWarningColor = 0x00FF00;
  CMlXMLNode::SetNamePrefix("m:");
  plain_tex_input = "\\alpha";
  root_index_bracket_switch = true;
  paste_converter_table() = paste_converters{};
  SetEpsColorMode(1);
  UseEpsProc(kProcShow);
  std::string ps;
  ASSERT_TRUE(GetPostScriptFontName("No Such Face", 1, ps));
  ASSERT_TRUE(HasComposedFontNames());

  qv::reset_process_state();

  EXPECT_EQ(qv::current_style_set_name(), "") << "no main window, no style set";
  EXPECT_EQ(ceqn_export_mgr::font_id(mystring("Arial")), 0) << "the font table starts again";
  ceqn_export_mgr::reset_font_table();
  EXPECT_FALSE(qvf_quiet_read);
  EXPECT_EQ(user_default_color.name[0], 0);
  EXPECT_EQ(CMlError::GetInstance()->GetCode(), 0);
  EXPECT_TRUE(CMlWarning::GetInstance()->Entries().empty());
  EXPECT_EQ(CurrentFormatCode, 0);
  EXPECT_EQ(CurrentWarningColor, 0xFF0000);
  EXPECT_EQ(CurrentPreference, nullptr);
  EXPECT_EQ(CMlXMLNode::GetNamePrefix(), "");
  EXPECT_TRUE(plain_tex_input.empty());
  EXPECT_FALSE(root_index_bracket_switch);
  // The engine's readers come back, and over them the document's MTEF
  // reader: the table is as after the first document of a run.
  EXPECT_TRUE(paste_converter_table().latex);
  EXPECT_TRUE(paste_converter_table().is_mtef);
  EXPECT_TRUE(paste_converter_table().mtef);
  EXPECT_EQ(GetEpsColorMode(), 0);
  EXPECT_FALSE(eps_context().used[kProcShow]);
  EXPECT_FALSE(HasComposedFontNames());
  EXPECT_TRUE(UsedFontNames().empty());
}

}  // namespace
