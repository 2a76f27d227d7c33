// The separator of a CSV file opened without import options, found from its
// first lines: the character of comma, semicolon and tab that splits them
// most consistently outside quotes.
#pragma once

// The separator of the file at `path` (',', ';' or '\t'); 0 when the file
// cannot be read or none of them splits its first lines.
char findCsvSeparator(const char* path);
