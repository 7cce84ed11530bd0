#pragma once
// The program's names, as the start-up sets them before any window exists.

namespace app {

// The program's name ("tarvel-label", which also names the user's data
// folder), the caption of message boxes without one ("Tarvel标签打印") and
// the font substitutions. No display name is given to the toolkit: it would
// append " — " and that name to every window caption.
void SetUpProgram();

}  // namespace app
