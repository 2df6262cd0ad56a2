// Speak Selection (Shift+Ctrl+Alt+T): the selection, or the whole equation,
// as English speech text, spoken by the program's voice or handed to a
// text-to-speech web service in the browser.
//
// The web choices percent-encode the text before appending it to the
// address, and open only http and https addresses, through the browser
// launcher (never a shell); another address gives a message.
#pragma once

#include <string>

class CQuillvaneDoc;

namespace qv {

constexpr const char* kNoVoiceMessage =
    "Built-in TTS Engine is not available on this computer.\n\nPlease install a TTS engine and try again.\nOr, "
    "you may use an internet based TTS service from\n  File -> Import/Export Options dialog: Speech tab.";
constexpr const char* kNotWebAddressMessage =
    "The text-to-speech service address is not a web address (http or https).";

// What the command did, for tests.
enum class SpeakOutcome { Nothing, Voice, NoVoice, WebAddress, BadAddress, ConversionError };

SpeakOutcome SpeakSelection(CQuillvaneDoc& doc);
// Speaks a text (UTF-8, as the speech writer gives it) with the voice: what is being
// said stops first. False, after the message, without a voice.
bool SpeakWithVoice(const std::string& text);
// Binds the command and its update rule.
void install_speech_commands();

}  // namespace qv
