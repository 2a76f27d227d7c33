// The image objects of an OS/2 metafile: their names, descriptors, image
// segment headers and pixel data, kept in the import's image directory under
// the handles that Map Data Resource gives them.
#pragma once

struct MetCursor;
struct MetImportState;

// Each reads one structured field's data at `in`; errors set the status.
void readBeginImageObject(MetImportState* s, MetCursor& in);
void readEndImageObject(MetImportState* s, MetCursor& in);
void readImageDataDescriptor(MetImportState* s, MetCursor& in);
void readImagePictureData(MetImportState* s, MetCursor& in);
void readMapDataResource(MetImportState* s, MetCursor& in);
