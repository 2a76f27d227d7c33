// The main window's two small dialogs: the chooser of the New command and
// the About box.
#pragma once
#include <cstdint>

namespace newdocument {
constexpr int16_t cancelled = 0, graph = 1, table = 2, graphicsLibrary = 3;
} // namespace newdocument

// The chooser ("RSCNEW"); one of newdocument's values, cancelled also when
// the form cannot be opened.
int16_t runNewDocumentDialog();
// The About box ("RSCLOGO"), until the user closes it.
void showAboutBox();
