// The pipe server's commands on named elements: restyle, new texts and text
// colours, move, size, rotate, copy, hide and delete the elements of a name.
// A name no element carries changes nothing and is answered 0.
#include <cstring>
#include <string>

#include "automation/pipecommands.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/namedelements.h"
#include "graph/model/graphdocument.h"

namespace {

// Element names are kept to this length: a longer name is no name.
constexpr size_t kMaxElementName = 255;
constexpr int32_t kMaxColourValue = 255;

// The element name that ends a payload; false after the reply -4.
bool readName(PipeCommandCall& call, std::string* name) {
    *name = readPayloadText(call.payload);
    // The name has to be the last field read, because the payload is checked for completeness
    // here. On false the caller just returns, the reply being already sent.
    if (!checkPayloadComplete(call)) return false;
    if (name->size() <= kMaxElementName) return true;
    replyPipe(call, pipereply::badArgument);
    return false;
}

// A 16-bit size followed by two texts: the first of that size with its NUL,
// the second up to its NUL. False after the reply -4.
bool readTwoTexts(PipeCommandCall& call, uint16_t firstSize, std::string* first, std::string* second) {
    PipePayload& p = call.payload;
    // A payload already short counts as having nothing left, so the test below refuses it before
    // indexing into the bytes. The test for size 0 must come first as well, or the index would
    // fall one byte before the text.
    const size_t left = p.shortRead ? 0 : p.bytes.size() - p.pos;
    if (firstSize == 0 || firstSize > left || p.bytes[p.pos + firstSize - 1] != 0) {
        replyPipe(call, pipereply::badArgument);
        return false;
    }
    *first = readPayloadText(p);
    // The first text ends at its declared size.
    if (first->size() + 1 != firstSize) {
        replyPipe(call, pipereply::badArgument);
        return false;
    }
    return readName(call, second);
}

// The end of a named-element command: -3 when the operation ran out of
// memory, else the pending area is redrawn and the reply is 0.
void finishNamed(PipeCommandCall& call, PipeGraphTarget& t, const Rect& before, int16_t done) {
    // Elements may have been changed before the memory ran out, so whatever area has gathered is
    // still redrawn before the error is sent.
    if (!done) {
        flushSessionUpdate(t.window, t.session);
        replyPipe(call, pipereply::noMemory);
        return;
    }
    finishElementChange(call, t, before);
}

} // namespace

void serveQG_CHGOBJSTYLE(PipeCommandCall& call) {
    PipeGraphTarget t{};
    if (!takeGraphTarget(call, &t)) return;
    const uint16_t kind = readPayloadU16(call.payload);
    std::string name;
    if (!readName(call, &name)) return;
    // A copy taken before the operation, which extends the pending area in place. The finish
    // compares the two and marks the document modified when they differ. An empty rectangle would
    // not do for the comparison: with automatic redraw off, the pending area still holds what
    // earlier commands left.
    const Rect before = t.session->pending;
    // A kind that is neither line nor fill keeps this 1, so the command changes nothing and is
    // answered 0. QG_CHGOBJSTYLETO refuses an unknown kind instead.
    int16_t done = 1;
    if (kind == namedstyle::line)
        done = setNamedStyle(t.document, name.c_str(), namedstyle::line, &t.session->lineStyle, &t.session->pending);
    else if (kind == namedstyle::fill)
        done = setNamedStyle(t.document, name.c_str(), namedstyle::fill, &t.session->fillStyle, &t.session->pending);
    finishNamed(call, t, before, done);
}

void serveQG_CHGOBJSTYLETO(PipeCommandCall& call) {
    PipeGraphTarget t{};
    if (!takeGraphTarget(call, &t)) return;
    const uint16_t kind = readPayloadU16(call.payload);
    const uint16_t firstSize = readPayloadU16(call.payload);
    std::string source, target;
    if (!readTwoTexts(call, firstSize, &source, &target)) return;
    // Checked after both texts are read, so that an incomplete payload is answered as such first.
    // The test takes the kinds as one unbroken range from line to textAttr.
    if (kind < namedstyle::line || kind > namedstyle::textAttr) {
        replyPipe(call, pipereply::badArgument);
        return;
    }
    const Rect before = t.session->pending;
    const int16_t done =
        copyNamedStyle(t.document, source.c_str(), target.c_str(), static_cast<int16_t>(kind), &t.session->pending);
    finishNamed(call, t, before, done);
}

void serveQG_CHGOBJTEXT(PipeCommandCall& call) {
    PipeGraphTarget t{};
    if (!takeGraphTarget(call, &t)) return;
    const uint16_t firstSize = readPayloadU16(call.payload);
    std::string text, name;
    if (!readTwoTexts(call, firstSize, &text, &name)) return;
    const Rect before = t.session->pending;
    // The expanded text stays in a local because the call below gets only a pointer to its
    // characters.
    const std::string lines = expandLineBreaks(text);
    finishNamed(call, t, before, setNamedText(t.document, name.c_str(), lines.c_str(), &t.session->pending));
}

void serveQG_CHGOBJTEXTCOLOR(PipeCommandCall& call) {
    PipeGraphTarget t{};
    if (!takeGraphTarget(call, &t)) return;
    int32_t rgb[3];
    for (int32_t& v : rgb) v = readPayloadI32(call.payload);
    std::string name;
    if (!readName(call, &name)) return;
    // All three values are checked before the colour is built, so the narrowing to 16 bits loses
    // nothing: 256 or -1 is refused, not wrapped.
    for (int32_t v : rgb)
        if (v < 0 || v > kMaxColourValue) {
            replyPipe(call, pipereply::badArgument);
            return;
        }
    const ColourRecord colour{static_cast<int16_t>(rgb[0]), static_cast<int16_t>(rgb[1]), static_cast<int16_t>(rgb[2]),
                              0};
    const Rect before = t.session->pending;
    finishNamed(call, t, before, setNamedTextColor(t.document, name.c_str(), colour, &t.session->pending));
}

void serveQG_MOVEOBJ(PipeCommandCall& call) {
    PipeGraphTarget t{};
    if (!takeGraphTarget(call, &t)) return;
    const double x = readPayloadF64(call.payload), y = readPayloadF64(call.payload);
    const uint16_t anchor = readPayloadU16(call.payload);
    const uint16_t mode = readPayloadU16(call.payload);
    std::string name;
    if (!readName(call, &name)) return;
    // The centimetre test also turns away NaN and infinities. The anchor is not checked here but
    // handed on as received.
    if (!isPipeCentimetres(x) || !isPipeCentimetres(y) || mode > placemode::relative) {
        replyPipe(call, pipereply::badArgument);
        return;
    }
    const MoveRequest request{x, y, static_cast<int16_t>(anchor), static_cast<int16_t>(mode), nullptr};
    const Rect before = t.session->pending;
    finishNamed(call, t, before, moveNamedElements(t.document, name.c_str(), request, &t.session->pending));
}

void serveQG_MOVEOBJTO(PipeCommandCall& call) {
    PipeGraphTarget t{};
    if (!takeGraphTarget(call, &t)) return;
    const uint16_t anchor = readPayloadU16(call.payload);
    const uint16_t firstSize = readPayloadU16(call.payload);
    std::string name, reference;
    if (!readTwoTexts(call, firstSize, &name, &reference)) return;
    // The coordinates are 0 because the reference name gives the place. The request only borrows
    // that name's characters, so the string must live until the move is done.
    const MoveRequest request{0, 0, static_cast<int16_t>(anchor), placemode::absolute, reference.c_str()};
    const Rect before = t.session->pending;
    finishNamed(call, t, before, moveNamedElements(t.document, name.c_str(), request, &t.session->pending));
}

void serveQG_SIZEOBJ(PipeCommandCall& call) {
    if (!checkPipeSession(call)) return;
    // A size of 0 is refused before the window is looked at.
    PipePayload ahead = call.payload;
    readPayloadI32(ahead);
    const double width = readPayloadF64(ahead), height = readPayloadF64(ahead);
    // A short payload passes on to the completeness check in readName, since its width and height
    // mean nothing. NaN is not equal to 0 and passes too, until the centimetre test below refuses
    // it.
    if (!ahead.shortRead && (width == 0 || height == 0)) {
        replyPipe(call, pipereply::badArgument);
        return;
    }
    QplWindow* w = takeSessionWindow(call, kGraphWindowKind);
    if (!w) return;
    // The session is the caller's: takeGraphTarget reads no more fields.
    PipeGraphTarget t{w, graphDocumentOf(w), sessionForDrawing(call)};
    if (!t.document || !t.session) {
        replyPipe(call, pipereply::badArgument);
        return;
    }
    // Width and height are known from the copy; these two reads only move the payload on to the
    // anchor.
    readPayloadF64(call.payload);
    readPayloadF64(call.payload);
    const uint16_t anchor = readPayloadU16(call.payload);
    const uint16_t proportion = readPayloadU16(call.payload);
    const uint16_t mode = readPayloadU16(call.payload);
    std::string name;
    if (!readName(call, &name)) return;
    // Scale factors are bounded like centimetres; the operation keeps the
    // sizes they give within the page-unit range.
    if (mode > placemode::relative || !isPipeCentimetres(width) || !isPipeCentimetres(height)) {
        replyPipe(call, pipereply::badArgument);
        return;
    }
    const SizeRequest request{
        width,  height, static_cast<int16_t>(anchor), static_cast<int16_t>(proportion), static_cast<int16_t>(mode),
        nullptr};
    const Rect before = t.session->pending;
    finishNamed(call, t, before, resizeNamedElements(t.document, name.c_str(), request, &t.session->pending));
}

void serveQG_SIZEOBJTO(PipeCommandCall& call) {
    PipeGraphTarget t{};
    if (!takeGraphTarget(call, &t)) return;
    const uint16_t anchor = readPayloadU16(call.payload);
    const uint16_t proportion = readPayloadU16(call.payload);
    const uint16_t firstSize = readPayloadU16(call.payload);
    std::string name, reference;
    if (!readTwoTexts(call, firstSize, &name, &reference)) return;
    // As with QG_MOVEOBJTO, the zeros stand in for values the reference element supplies, and the
    // mode is fixed to absolute.
    const SizeRequest request{
        0, 0, static_cast<int16_t>(anchor), static_cast<int16_t>(proportion), placemode::absolute, reference.c_str()};
    const Rect before = t.session->pending;
    finishNamed(call, t, before, resizeNamedElements(t.document, name.c_str(), request, &t.session->pending));
}

void serveQG_ROTATEOBJ(PipeCommandCall& call) {
    PipeGraphTarget t{};
    if (!takeGraphTarget(call, &t)) return;
    const uint16_t anchor = readPayloadU16(call.payload);
    const uint16_t angle = readPayloadU16(call.payload);
    std::string name;
    if (!readName(call, &name)) return;
    // The remainder lies between 0 and 3599, so it fits a signed 16-bit value: 3600 gives 0, 3700
    // gives 100 and 65535 gives 735. Cast directly, an angle above 32767 would turn negative.
    const auto turn = static_cast<int16_t>(angle % 3600);
    const Rect before = t.session->pending;
    finishNamed(call, t, before,
                rotateNamedElements(t.document, name.c_str(), turn, static_cast<int16_t>(anchor), &t.session->pending));
}

void serveQG_COPYOBJ(PipeCommandCall& call) {
    PipeGraphTarget t{};
    if (!takeGraphTarget(call, &t)) return;
    std::string name;
    if (!readName(call, &name)) return;
    const Rect before = t.session->pending;
    // The payload carries one name only; the second one passed is the session's current
    // objectName, so the result depends on what the session holds at the time of the call.
    finishNamed(call, t, before,
                copyNamedElements(t.document, name.c_str(), t.session->objectName.c_str(), &t.session->pending));
}

void serveQG_HIDEOBJ(PipeCommandCall& call) {
    PipeGraphTarget t{};
    if (!takeGraphTarget(call, &t)) return;
    const uint16_t flag = readPayloadU16(call.payload);
    std::string name;
    if (!readName(call, &name)) return;
    const Rect before = t.session->pending;
    // Any nonzero flag counts as 1, so a client sending 2 gets the same as one sending 1.
    finishNamed(call, t, before, hideNamedElements(t.document, name.c_str(), flag ? 1 : 0, &t.session->pending));
}

void serveQG_DELETEOBJ(PipeCommandCall& call) {
    PipeGraphTarget t{};
    if (!takeGraphTarget(call, &t)) return;
    std::string name;
    if (!readName(call, &name)) return;
    const Rect before = t.session->pending;
    // The deletion runs while the arguments are evaluated, so the pending area is already extended
    // when finishNamed compares it with the copy.
    finishNamed(call, t, before, deleteNamedElements(t.document, name.c_str(), &t.session->pending));
}
