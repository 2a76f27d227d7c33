// Cut, copy, paste and replace with template of graph elements.
#include "graph/editor/graphclipboard.h"

TemplateReplaceParams& templateReplaceParams() {
    static TemplateReplaceParams params;
    return params;
}

int16_t copySelection(GraphDocument*, int16_t) { return 0; }
int16_t pasteInternalClipboard(GraphDocument*) { return 0; }
int16_t pasteElements(GraphDocument*, const Point*) { return 0; }
int16_t replaceWithTemplate(GraphDocument*) { return 0; }
int16_t layoutTiles(std::vector<Rect>*, std::vector<int32_t>*, const Rect&, const TemplateReplaceParams&) { return 0; }
int16_t renderGraphClipboardRequest(int16_t, const char*, GraphDocument*) { return 0; }
int16_t renderGraphClipboard() { return 0; }
