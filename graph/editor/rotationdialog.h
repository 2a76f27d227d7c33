// The rotation dialog of a graph window (command 116): the rotate tool's
// angle step, the pivot alignment and an angle to rotate the selection by.
#pragma once

struct GraphDocument;

// Runs the dialog; on OK stores the step and the alignment and, with a
// selection and an angle from -359.9 to 360 degrees, rotates it about the
// pivot of the new alignment.
void rotationDialog(GraphDocument* document);
