// Until its reader lands, this kind of file is not read: the import answers
// 0 without a message. The reader's own file replaces this one.
#include "io/table/importreaders.h"

int16_t readDelimitedText(TableDocument*, const char*, ImportOptions*, int16_t, int16_t, int16_t, int16_t*) {
    return 0;
}
