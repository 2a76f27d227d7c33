// The formatted text of a TextEditor as the markup and RTF writers see it,
// and the inserter through which their readers put text at its cursor.
#pragma once
#include <cstdint>

#include "text/formattedtext.h"
#include "text/texteditor.h"

// The selection (from the smaller to the larger end) or the whole text.
FormattedText viewEditorText(const TextEditor* editor, int16_t selectionOnly);
// Inserts at the cursor with the ordinary insertion: the first insertion
// replaces the selection and the cursor advances.
TextInserter editorInserter(TextEditor* editor);
