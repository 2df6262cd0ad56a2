/*
 * Speaks the block selection, or the whole equation when there is none, by writing it as QVF and
 * converting that to speech text. The text then goes to the voice or, percent-encoded, to the end
 * of a web address that the browser opens. The import/export options pick the route on each call.
 * Failures that need explaining show their message here, so the menu command can drop the returned
 * outcome.
 */
#include "document/speech.h"

#include "convert/model/mlerror.h"
#include "convert/qvf/mlconvert.h"
#include "core/qvfwriter.h"
#include "document/doc.h"
#include "document/text_options.h"
#include "platform/browser.h"
#include "platform/codepage.h"
#include "platform/host.h"
#include "platform/impexp.h"
#include "platform/speech.h"
#include "platform/uihelpers.h"

namespace qv {
namespace {

// Matched against the MathSpeechUseLink option; a value outside these three speaks nothing and
// shows no message.
constexpr int kUseVoice = 0;
constexpr int kUseBuiltInAddress = 1;
constexpr int kUseOwnAddress = 2;

}  // namespace

bool SpeakWithVoice(const std::string& text) {
  Voice* v = voice();
  if (!v) {
    host().message_box(kNoVoiceMessage, "", MB_OK);
    return false;
  }
  // The empty purging call drops speech still under way, so a repeated command starts afresh
  // instead of queueing.
  v->Speak(std::string(), kSpeakPurge);
  // Asynchronous, so true means that speaking was started, not finished; the not-XML flag keeps a
  // "<" in the text from being parsed as markup.
  return v->Speak(text, kSpeakAsync | kSpeakIsNotXml);
}

SpeakOutcome SpeakSelection(CQuillvaneDoc& doc) {
  // A selection inside a template's or a character run's own parts is not
  // something that can be spoken.
  if (doc.block_mode && doc.caret_node && doc.caret_node->parent &&
      (doc.caret_node->parent->kind == kNodeTemplate || doc.caret_node->parent->kind == kNodeChar))
    return SpeakOutcome::Nothing;
  mystring qvf;
  const bool written = doc.block_mode ? ceqn_export_mgr::write_selection(&doc, qvf)
                                      : ceqn_export_mgr::write_document(&doc, qvf);
  if (!written || qvf.empty()) return SpeakOutcome::Nothing;
  // One copy of the options serves both the conversion and the choice of route below.
  const ImpExpOptionValues values = impexp_options().GetOptionValues();
  const CMlSpeechExportOptions options = SpeechOptionsOf(values);
  std::string speech;
  if (!ConvertQvfToSpeech(qvf.str(), &speech, &options)) {
    ShowMessageF("Error while Exporting!!\n%s from %s.", CMlError::GetInstance()->GetMessage().c_str(),
                 doc.block_mode ? "the selection" : "the equation");
    return SpeakOutcome::ConversionError;
  }
  if (speech.empty()) return SpeakOutcome::Nothing;
  std::string address;
  switch (values.MathSpeechUseLink) {
    case kUseVoice:
      return SpeakWithVoice(speech) ? SpeakOutcome::Voice : SpeakOutcome::NoVoice;
    case kUseBuiltInAddress:
      address = CImportExportOptions::kDefaultSpeechLink;
      break;
    case kUseOwnAddress:
      address = values.SpeechDefaultLink;
      break;
    default:
      return SpeakOutcome::Nothing;
  }
  // The text goes into the address as data, never as more of the address.
  const std::string url = narrow_to_utf8(address) + PercentEncode(speech);
  // Tested on the joined address, since the user's own setting can hold any text; on failure
  // nothing is opened.
  if (!IsWebAddress(url)) {
    host().message_box(kNotWebAddressMessage, "", MB_OK | MB_ICONWARNING);
    return SpeakOutcome::BadAddress;
  }
  OpenWebAddress(url);
  return SpeakOutcome::WebAddress;
}

void install_speech_commands() {
  bind_document_command(ID_SPEAK, {[](CQuillvaneDoc& d, CmdUI& ui) {
                                     ui.enabled = d.root && d.root->child;
                                     // The label follows block_mode, the same flag by which
                                     // SpeakSelection chooses what to write.
                                     ui.text = d.block_mode ? "Sp&eak Selection\tShift+Ctrl+Alt+T" : "Sp&eak All\tShift+Ctrl+Alt+T";
                                   },
                                   [](CQuillvaneDoc& d) { SpeakSelection(d); }});
}

}  // namespace qv
