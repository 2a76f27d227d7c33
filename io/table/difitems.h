// The items of a DIF file: lines of text, grouped into header entries
// (topic, "vector,value", string) and data items ("type,value", string).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Reads the lines of a DIF file from an open C stream, buffered. Line end
// characters are LF, CR and 30; blanks and line ends before a line are
// skipped, and a line end inside double quotes belongs to the line (a CR LF
// there becomes one LF). A line feed followed directly by a carriage return
// gives an empty line. The reader never holds more than one line and its
// buffer; a line is as long as the file lets it be. The lines of a UTF-8
// file are given in code page 850 (io/table/textencoding.h).
struct DifLineReader {
    std::FILE* file = nullptr;
    std::vector<char> buffer = std::vector<char>(65536);
    size_t at = 0;
    size_t end = 0;
    bool failed = false;   // a read error, not the end of the file
    int64_t consumed = 0;  // bytes taken so far, for the progress box
    bool utf8 = false;     // the file is UTF-8
    bool replaced = false; // a UTF-8 character had no place in code page 850
    std::string scratch{}; // of the conversion

    // The next byte, or -1 at the end of the file (or a read error).
    int nextByte();
    // The next line into `line`; false at the end of the file.
    bool readLine(std::string* line);
};

struct DifHeaderItem {
    std::string topic;
    long value = 0;
    std::string text;
};

struct DifDataItem {
    int type = 0;      // -1 special, 0 number, 1 text
    std::string value; // the text after the comma (the number of type 0)
    std::string text;  // the string line
};

// One header entry; false at the end of the file or when its second line has
// no comma.
bool readDifHeaderItem(DifLineReader* reader, DifHeaderItem* item);
// One data item; false at the end of the file.
bool readDifDataItem(DifLineReader* reader, DifDataItem* item);

// Whether a header topic is `name`: it begins with the name's letters.
bool isDifTopic(const std::string& topic, const char* name);

// The cell text of a data item: a number's value text ("NA" gives one
// blank, "ERROR" "?"); a text's string without a leading double quote, cut
// at its last double quote, every doubled double quote made single. Every
// '/' is doubled (cell texts are markup). False for items that are no cell.
bool difCellText(const DifDataItem& item, std::string* text);
