// The graphics segments of Graphics Data fields: segment headers, the four
// order encodings, segments continued in the next field, and the orders that
// set attributes; drawing orders go to the drawing-order table.
#pragma once
#include <cstdint>

struct MetCursor;
struct MetImportState;

// Reads the segments of one Graphics Data field at `field`, and of the fields
// that continue a segment (`field` then holds the last of them). Returns with
// the status set on an error, a cancel, or a byte other than X'70' where a
// segment must begin (after its message; status stop). Reads past a field
// throw os::ByteRangeError.
void readGraphicsData(MetImportState* s, MetCursor& field);

// The orders of each encoding, their code byte read; `body` holds the
// parameters of a long or extended order. They return whether a drawing
// order went unread (skipped by its length and counted).
bool readShortOrder(MetImportState* s, uint8_t code, uint8_t parameter);
bool readLongOrder(MetImportState* s, uint8_t code, MetCursor& body);
bool readExtendedOrder(MetImportState* s, uint8_t qualifier, MetCursor& body);

// The character angle of a baseline direction, tenths of a degree.
int16_t metCharacterAngle(int32_t x, int32_t y);
