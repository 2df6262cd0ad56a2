// The About box: the picture drawn anew and one Close button.
#pragma once

class wxDialog;
class wxWindow;

// Makes the box (not shown); the caller shows it and owns it.
wxDialog* CreateAboutBox(wxWindow* parent);
void ShowAboutBox(wxWindow* parent);
