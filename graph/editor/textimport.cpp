// Plain text and RTF made into new text elements.
#include "graph/editor/textimport.h"

#include "graph/editor/textplacement.h"

#include "framework/base/alert.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementfactory.h"
#include "graph/model/elements/elementparams.h"
#include "graph/model/elements/textelement.h"
#include "graph/model/graphdocument.h"
#include "resources/stringids.h"

namespace {

// The side of the box of an imported text.
constexpr int32_t kImportBoxSide = 64000;
// The load request's kind of a plain text file.
constexpr int32_t kPlainTextFileKind = 14;

// The character format imported texts start with: the program's default
// text style.
TextFormat defaultImportFormat() {
    const CharStyle style = defaultCharStyle();
    TextFormat f{};
    f.font = style.font;
    f.size = style.size;
    f.charFlags = style.charFlags;
    f.colour = style.colour;
    f.alignment = style.alignment;
    f.lineSpacing = style.lineSpacing;
    return f;
}

int16_t importText(GraphDocument* d, const TextInsertData& load) {
    ElementParams p{};
    p.text = TextParams{};
    p.text.box = {0, 0, kImportBoxSide, kImportBoxSide};
    p.text.line = ElementLineAttr{{0, 0, 0, 255}, 100, 0};
    p.text.format = defaultImportFormat();
    GraphElement* e = d ? createGraphObject(d, elementtype::text, &p, 0, 0) : nullptr;
    if (!e) {
        showMessage(ids::graph::outOfMemory, 1);
        return kTextElementMissing;
    }
    const intptr_t argument = reinterpret_cast<intptr_t>(&load);
    return sendElementMessage(elementtype::text, d, elementmsg::insertData, e, argument) ? kTextImported
                                                                                         : kTextNotLoaded;
}

} // namespace

int16_t importPlainText(GraphDocument* document, const char* path) {
    return importText(document, TextInsertData{kPlainTextFileKind, 0, path, 0});
}

int16_t importRichText(GraphDocument* document, const char* text, int32_t length) {
    return importText(document, TextInsertData{kInsertRtfKind, 1, text, length});
}
