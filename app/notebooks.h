// Tabbed windows that stay quiet under assistive technology. When a
// notebook loses a page (every tabbed dialog's pages go when it closes:
// ours through the toolkit's notebook, GTK's own Print dialog through its
// destruction), GTK's accessibility layer tells an attached screen reader
// that the page's accessible object has lost its parent, and reading that
// object's state asks the notebook for the tab label of a page it no longer
// holds: a GTK critical for every page, and more from ATK after it. A
// notebook with its tabs hidden is not asked for tab labels, so the tabs of
// a notebook that is no longer on the screen are hidden before its pages
// go. A notebook on the screen keeps its tabs.
#pragma once

namespace qvapp {

// Installs the guard once per process; does nothing without GTK.
void QuietNotebookTeardown();

}  // namespace qvapp
