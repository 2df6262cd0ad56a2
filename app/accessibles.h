// The accessible objects of windows that are gone answer as gone. A screen
// reader holds the objects it has read, and the accessibility bridge asks
// an object for its states whenever an event names it; once a dialog has
// closed, several of the toolkit's kinds (labels, entries, buttons, check
// and radio menu items, windows, popovers) answer with no state set at all
// or complain that their widget is gone, and the bridge then complains for
// each event. Every accessible kind of the toolkit is made to answer for a
// widget that is gone with the single state "defunct", as its base kind
// does; objects whose widget lives answer as before.
#pragma once

namespace qvapp {

// Installs it for the kinds known now and again whenever a window is shown
// (a dialog brings kinds of its own). Does nothing without GTK; once per
// process.
void AnswerForGoneWidgets();

}  // namespace qvapp
