/*
 * Holds three independent-looking flags, all false at start, and a fixed resolution of 72 on both
 * axes.
 */
#include "platform/runmode.h"

namespace {
bool g_embedded = false;
bool g_silent = false;
bool g_metafile = false;
}  // namespace

void SetRunEmbedded(bool on) { g_embedded = on; }
bool IsRunEmbedded() { return g_embedded; }
// Turning silence off clears the embedded flag too.
void SetSilentMode(bool on) {
  g_silent = on;
  SetRunEmbedded(on);
}
bool IsSilentMode() { return g_silent; }
void SetMetafileDrawing(bool on) { g_metafile = on; }
bool IsMetafileDrawing() { return g_metafile; }
int GetLogPixelsX() { return 72; }
int GetLogPixelsY() { return 72; }
