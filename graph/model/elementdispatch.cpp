// Dispatch of the element class operations through the class rows.
#include "graph/model/elementdispatch.h"

namespace {
// A null element gives a null row, so the wrappers built on this cover a missing element, a type
// without a row and an empty operation with one test. In that test the row has to come first,
// because the operation is read through it.
const ElementClass* classOf(const GraphElement* element) { return element ? getElementClass(element->type) : nullptr; }
} // namespace

// The row is looked up by number because no element exists yet to take the type from. The
// parameters pass through untyped, so they must be the record that the create operation of this
// type expects.
GraphElement* createElement(uint8_t type, GraphDocument* document, const void* params) {
    const ElementClass* row = getElementClass(type);
    if (!row || !row->create) return nullptr;
    return row->create(document, params);
}

// The row is fetched before the class runs, so nothing here reads the element after it has been
// released. Callers must drop their pointer after a successful call.
int destroyElement(GraphDocument* document, GraphElement* element) {
    const ElementClass* row = classOf(element);
    if (!row || !row->destroy) return 0;
    return row->destroy(document, element);
}

// The type alone picks the handler: the element is passed on unchecked and its own type is not
// compared with it. A handler therefore has to cope with a null element for the messages that are
// sent without one.
int32_t sendElementMessage(uint8_t type, GraphDocument* document, int32_t message, GraphElement* element,
                           intptr_t argument) {
    const ElementClass* row = getElementClass(type);
    if (!row || !row->handleMessage) return 0;
    return row->handleMessage(document, message, element, argument);
}

// When the answer 0 comes from the test here, nothing has been written to the output, so callers
// must not read it then.
int getElementProperty(GraphElement* element, int32_t code, void* out) {
    const ElementClass* row = classOf(element);
    if (!row || !row->getProperty) return 0;
    return row->getProperty(element, code, out);
}

// A null from the class is passed on unchanged, so the caller cannot tell a refused property from
// a class that has no setProperty.
GraphElement* setElementProperty(GraphDocument* document, GraphElement* element, int32_t code, const void* in) {
    const ElementClass* row = classOf(element);
    if (!row || !row->setProperty) return nullptr;
    return row->setProperty(document, element, code, in);
}

int startElementCreation(uint8_t type, GraphDocument* document, int16_t mode, int32_t x, int32_t y,
                         int32_t minimumSize) {
    const ElementClass* row = getElementClass(type);
    if (!row || !row->startCreation) return 0;
    return row->startCreation(document, mode, x, y, minimumSize);
}

GraphElement* computeElementBounds(GraphDocument* document, GraphElement* element) {
    const ElementClass* row = classOf(element);
    if (!row || !row->computeBounds) return nullptr;
    return row->computeBounds(document, element);
}

int drawElement(GraphDocument* document, Vgc* vgc, GraphElement* element, const Rect* clip) {
    const ElementClass* row = classOf(element);
    if (!row || !row->draw) return 0;
    return row->draw(document, vgc, element, clip);
}

GraphElement* copyElementOwnedData(GraphDocument* document, GraphElement* element, int16_t flags) {
    const ElementClass* row = classOf(element);
    // Unlike the other wrappers this one answers with the element when there is no operation. Null
    // is thereby left to mean that the class failed, and transferElement relies on this: it undoes
    // the transfer on null.
    if (!row || !row->copyOwnedData) return element;
    return row->copyOwnedData(document, element, flags);
}

GraphElement* moveElement(GraphDocument* document, GraphElement* element, int32_t dx, int32_t dy) {
    const ElementClass* row = classOf(element);
    // Null here can simply mean that the class has no move operation; it does not follow the rule
    // of copyElementOwnedData, where the element itself comes back.
    if (!row || !row->move) return nullptr;
    return row->move(document, element, dx, dy);
}

int transformElement(GraphDocument* document, GraphElement* element, const ElementTransform* transform) {
    const ElementClass* row = classOf(element);
    if (!row || !row->transform) return 0;
    return row->transform(document, element, transform);
}

int16_t drawElementDragOutline(GraphDocument* document, GraphElement* element, int16_t mode, const void* parameter) {
    const ElementClass* row = classOf(element);
    if (!row || !row->drawDragOutline) return 0;
    return row->drawDragOutline(document, element, mode, parameter);
}

int rotateElement(GraphDocument* document, GraphElement* element, const Rotation* rotation) {
    const ElementClass* row = classOf(element);
    if (!row || !row->rotate) return 0;
    return row->rotate(document, element, rotation);
}

// The parameters are not const because perspectivePoints uses some of their fields as working
// storage while it runs.
int skewElement(GraphDocument* document, GraphElement* element, DistortParams* params) {
    const ElementClass* row = classOf(element);
    if (!row || !row->skew) return 0;
    return row->skew(document, element, params);
}

int mirrorElement(GraphDocument* document, GraphElement* element, int32_t x, int32_t y, int16_t axis) {
    const ElementClass* row = classOf(element);
    if (!row || !row->mirror) return 0;
    return row->mirror(document, element, x, y, axis);
}

int convertToPolyline(GraphDocument* document, GraphElement** element) {
    // Both the caller's pointer variable and the element it holds may be null. The class receives
    // the address of the variable, so it can put a different element there; callers should read
    // the variable again afterwards.
    const ElementClass* row = element ? classOf(*element) : nullptr;
    if (!row || !row->toPolyline) return 0;
    return row->toPolyline(document, element);
}

// The tolerance stands before the coordinates, while hitTestSegment takes it last. All three are
// plain int32 values, so the compiler will not notice a swapped order.
int hitTestElementEdge(GraphDocument* document, GraphElement* element, int32_t tolerance, int32_t x, int32_t y) {
    const ElementClass* row = classOf(element);
    if (!row || !row->hitTestEdge) return 0;
    return row->hitTestEdge(document, element, tolerance, x, y);
}

int findElementSnapPoint(GraphDocument* document, GraphElement* element, int32_t tolerance, Point* point,
                         int16_t* mode) {
    const ElementClass* row = classOf(element);
    // If the class has no snap operation, point and mode keep the values the caller put in.
    if (!row || !row->findSnapPoint) return 0;
    return row->findSnapPoint(document, element, tolerance, point, mode);
}

int addElementMenuEntries(GraphDocument* document, GraphElement* element, ContextMenuSpec* menu, int16_t flag) {
    const ElementClass* row = classOf(element);
    if (!row || !row->addMenuEntries) return 0;
    return row->addMenuEntries(document, element, menu, flag);
}

int editElementProperties(GraphDocument* document, GraphElement* element, int32_t argument) {
    const ElementClass* row = classOf(element);
    if (!row || !row->editProperties) return 0;
    return row->editProperties(document, element, argument);
}

// The type comes from the caller because the element is only about to be read. Zero from the test
// here means that nothing was taken from the stream, so the stream still stands before the
// element.
int readElementOfType(uint8_t type, GraphStream* stream, const ElementFileHeader* header) {
    const ElementClass* row = getElementClass(type);
    if (!row || !row->readElement) return 0;
    return row->readElement(stream, header);
}

// Here the type comes from the element itself. The file header is writable, unlike in
// readElementOfType, so the class may fill it in.
int writeElementRecord(GraphStream* stream, ElementFileHeader* header, GraphElement* element) {
    const ElementClass* row = classOf(element);
    if (!row || !row->writeElement) return 0;
    return row->writeElement(stream, header, element);
}

int collectElementFonts(FontTable* fonts, GraphElement* element) {
    const ElementClass* row = classOf(element);
    if (!row || !row->collectFonts) return 0;
    return row->collectFonts(fonts, element);
}

StringId getElementClassName(uint8_t type) {
    const ElementClass* row = getElementClass(type);
    // The name is plain data in the row, so only the row itself needs a test.
    return row ? row->nameId : 0;
}
