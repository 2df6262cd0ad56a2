// Process-wide run-mode flags that layout, drawing and the shell consult.
#pragma once

// Whether the process runs as an embedding server. Set only through
// SetSilentMode, so the two flags are always equal.
void SetRunEmbedded(bool on);
bool IsRunEmbedded();
// Notices are silenced; also sets the embedded run.
void SetSilentMode(bool on);
bool IsSilentMode();
// True while an equation is drawn into a metafile: rules get their real pen
// widths instead of one device pixel.
void SetMetafileDrawing(bool on);
bool IsMetafileDrawing();
// The logical resolution with which point sizes become logical units: 72.
int GetLogPixelsX();
int GetLogPixelsY();
