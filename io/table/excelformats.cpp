// Excel number formats: preparing and translating the format strings, the
// built-in formats, the display text of date columns.
#include "io/table/excelformats.h"

#include <cctype>
#include <cstring>

#include "framework/base/alert.h"
#include "framework/base/national.h"

namespace {

// Turns Excel format strings into a precision or a list of date tokens, and the date tokens into a
// display text. makeExcelFormat takes a string through prepareExcelFormat, which strips what
// carries no token, then translateExcelFormat, then buildDateFormatText for dates and durations.
// Translation first leaves a run of 'm' undecided and settles it once its neighbours are known; a
// string without date tokens is searched for digit places instead. The national date and time
// patterns pass through the same first two steps. Results are kept in the caller's ExcelFormat,
// and nothing is remembered between calls.
struct Builtin {
    uint16_t id;
    const char* format;
};

constexpr Builtin kBuiltins[] = {
    {1, "0"},
    {2, "0.00"},
    {3, "#,##0"},
    {4, "#,##0.00"},
    {9, "0%"},
    {10, "0.00%"},
    {11, "0.00E+00"},
    {12, "# ?/?"},
    {13, "# ?\?/??"},
    {14, "mdyy"},
    {15, "dmmmyy"},
    {16, "dmmm"},
    {17, "mmmyy"},
    {18, "hmm AM/PM"},
    {19, "hmmss AM/PM"},
    {20, "hmm"},
    {21, "hmmss"},
    {22, "mdyy hmm"},
    {37, "_(#,##0_);(#,##0)"},
    {38, "_(#,##0_);[Red](#,##0)"},
    {39, "_(#,##0.00_);(#,##0.00)"},
    {40, "_(#,##0.00_);[Red](#,##0.00)"},
    {45, "mmss"},
    {46, "[h]mmss"},
    {47, "mmss.0"},
    {48, "##0.0E+0"},
};

// strchr also finds the end mark of its string, so a zero character has to be ruled out
// separately. '[' belongs here because it can open an elapsed unit such as "[h]".
bool isTokenChar(char c) { return std::strchr("[adhmsy", c) != nullptr && c != 0; }

void eraseAll(std::string* text, const char* what) {
    const size_t n = std::strlen(what);
    for (size_t at = text->find(what); at != std::string::npos; at = text->find(what, at)) text->erase(at, n);
}

// Appends a token and keeps the list ended by 0. The array has one place more than
// kMaxExcelTokens, so the end mark fits behind the nineteenth token.
bool addToken(ExcelFormat* format, int* count, char letter, int times, const std::string& prepared) {
    if (*count >= kMaxExcelTokens) {
        debugMessage("Error in translateBIFF8FormatStr():\n Excel-format%s\n cannot store more than 19 tokens",
                     prepared.c_str());
        return false;
    }
    format->letters[*count] = letter;
    format->counts[*count] = static_cast<uint8_t>(times > 255 ? 255 : times);
    ++*count;
    format->letters[*count] = 0;
    return true;
}

// The count of a run of one token letter.
int getExcelFormatsRunCount(char c, size_t run) {
    if (c == 'm') {
        // "m" and "mm" give 2, "mmm" 3 and "mmmm" 4, while "mmmmm", Excel's first letter of the
        // month, is shown as the three-letter month.
        if (run <= 2) return 2;
        if (run == 5) return 3;
        return static_cast<int>(run);
    }
    // A single letter is widened to two, so "d" gives 2 and "yyyy" stays 4.
    return run <= 2 ? 2 : static_cast<int>(run);
}

char getTokenLetter(char c) {
    switch (c) {
        // Month or minute cannot be told before the neighbouring tokens are known;
        // resolveMinuteTokens replaces the 'x'.
        case 'm': return 'x';
        case 'd': return 'D';
        case 'y': return 'Y';
        default: return c; // h, s
    }
}

void resolveMinuteTokens(ExcelFormat* format, int count) {
    for (int i = 0; i < count; ++i) {
        if (format->letters[i] != 'x') continue;
        // Right after hours or right before seconds it is a minute: "hmm" gives h, m and "mmss"
        // gives m, s, while "mdyy" gives M, D, Y. An elapsed "[mm]" is stored as 'm' at once and
        // is not touched here.
        const bool minute =
            (i > 0 && format->letters[i - 1] == 'h') || (i + 1 < count && format->letters[i + 1] == 's');
        format->letters[i] = minute ? 'm' : 'M';
    }
}

// The precision of a number format section (or -1 when it holds none).
void readNumberPrecision(const std::string& prepared, ExcelFormat* format) {
    // Shared by all sections, so the largest precision of any section wins.
    int precision = 0;
    bool found = false;
    size_t sectionStart = 0;
    while (sectionStart <= prepared.size()) {
        size_t sectionEnd = prepared.find(';', sectionStart);
        if (sectionEnd == std::string::npos) sectionEnd = prepared.size();
        const std::string s = prepared.substr(sectionStart, sectionEnd - sectionStart);
        const size_t first = s.find_first_of("#0?Ee");
        if (first != std::string::npos) {
            found = true;
            bool pointSeen = false, exponentSeen = false;
            for (size_t i = first; i < s.size(); ++i) {
                const char c = s[i];
                // A '?' place stands for digits of unknown number, as in fractions, and gives the
                // precision 15.
                if (c == '?') precision = 15;
                if (c == '.' && !pointSeen && !exponentSeen) {
                    pointSeen = true;
                    int digits = 0;
                    bool question = false;
                    size_t j = i + 1;
                    for (; j < s.size() && std::strchr("#0?", s[j]); ++j) {
                        ++digits;
                        question |= s[j] == '?';
                    }
                    if (question) digits = 15;
                    if (digits == 0 && !question)
                        debugMessage("'.' without Precision in formatstring %s", prepared.c_str());
                    // "#,##0.00" has two places behind the point and gives 2.
                    if (digits > precision) precision = digits;
                } else if ((c == 'E' || c == 'e') && !exponentSeen) {
                    exponentSeen = true;
                    format->unit = static_cast<uint8_t>(c);
                    int digits = 0;
                    bool question = false;
                    // For an exponent, all digit places before the letter count, less one for the
                    // leading digit. "##0.0E+0" first gives 1 from its point, then 4 - 1 = 3 here,
                    // and 3 is kept; "0.00E+00" gives 2 both ways.
                    for (size_t j = 0; j < i; ++j) {
                        if (!std::strchr("#0?", s[j])) continue;
                        ++digits;
                        question |= s[j] == '?';
                    }
                    const int value = question ? 15 : digits - 1;
                    if (value > precision) precision = value;
                }
            }
        }
        sectionStart = sectionEnd + 1;
    }
    // Without a digit place, as in "@", the kind stays other and counts[0] stays 0.
    if (found) {
        format->kind = excelformat::number;
        format->counts[0] = static_cast<uint8_t>(precision);
    }
}

char getSeparator(int16_t which) {
    char text[4] = {};
    queryNationalSeparator(which, text);
    // An empty national setting gives '.', so that the text built from it does not get a zero
    // character.
    return text[0] ? text[0] : '.';
}

bool isDateClass(char letter) { return letter == 'D' || letter == 'M' || letter == 'Y'; }

// Inserts `letter` before position `at` with count 2, the token there getting count 2.
void insertToken(ExcelFormat* format, int at, char letter) {
    int count = countTokens(*format);
    // A full list is left as it is, and the display text then lacks the larger unit.
    if (count >= kMaxExcelTokens) return;
    // Moves from the end backwards, so that no token is overwritten before it was copied.
    for (int i = count; i > at; --i) {
        format->letters[i] = format->letters[i - 1];
        format->counts[i] = format->counts[i - 1];
    }
    format->letters[at] = letter;
    format->counts[at] = 2;
    if (at + 1 <= count) format->counts[at + 1] = 2;
    format->letters[count + 1] = 0;
}

int findToken(const ExcelFormat& format, char letter) {
    for (int i = 0; format.letters[i]; ++i)
        if (format.letters[i] == letter) return i;
    return -1;
}

// Does nothing when the larger unit is already there or the smaller one is missing. For h, m, s,
// adding 'D' before 'h' gives D, h, m, s.
void addLargerUnit(ExcelFormat* format, char smaller, char larger) {
    if (findToken(*format, larger) >= 0) return;
    const int at = findToken(*format, smaller);
    if (at >= 0) insertToken(format, at, larger);
}

} // namespace

// Has to name the same ids as kBuiltins: a row added there needs its id here as well, before the
// closing 0.
const uint16_t kBuiltinExcelFormatIds[] = {1,  2,  3,  4,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                                           19, 20, 21, 22, 37, 38, 39, 40, 45, 46, 47, 48, 0};

const char* findBuiltinExcelFormat(uint16_t id) {
    for (const Builtin& b : kBuiltins)
        if (b.id == id) return b.format;
    return nullptr;
}

// Stops at kMaxExcelTokens as well as at the end mark.
int countTokens(const ExcelFormat& format) {
    int n = 0;
    while (n < kMaxExcelTokens && format.letters[n]) ++n;
    return n;
}

// The order of the steps matters, as each relies on what the earlier ones removed. "[Red]d/mm/yyyy
// h:mm AM/PM" loses its colour, then the marker becomes "ap", then '/' and ':' go, which leaves
// "dmmyyyy hmm ap".
bool prepareExcelFormat(const std::string& source, std::string* prepared) {
    if (source.size() >= 256) {
        debugMessage("Error in prepareBIFF8FormatStr(): formatStr > 255");
        return false;
    }
    std::string s = source;
    // Colours go first: the 'd' of "[Red]" would otherwise be read as a day and turn a number
    // format into a date. Only this spelling is matched.
    for (const char* colour : {"[Red]", "[Black]", "[White]", "[Magenta]", "[Cyan]", "[Blue]", "[Green]", "[Yellow]"})
        eraseAll(&s, colour);
    std::string out;
    bool quoted = false;
    for (char c : s) {
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted) out += c;
    }
    // Must come before '/' is dropped. "AMPM" would no longer be found here, and its 'M's would
    // become month letters below.
    for (size_t at = out.find("AM/PM"); at != std::string::npos; at = out.find("AM/PM", at)) {
        out[at] = 'a';
        out[at + 1] = 'p';
        out.erase(at + 2, 3);
    }
    s.clear();
    for (size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        if (c == '/' || c == ':') continue;
        // The backslash goes together with the character it escapes, so "yyyy\-mm" becomes
        // "yyyymm".
        if (c == '\\') {
            ++i;
            continue;
        }
        s += c;
    }
    // Sections are cut only now, when quoted and escaped semicolons are gone and the remaining
    // ones really separate sections.
    const size_t first = s.find(';');
    if (first != std::string::npos) {
        const size_t second = s.find(';', first + 1);
        if (second != std::string::npos) s.resize(second);
    }
    // "YYYY-MM-DD" and "DD.MM.YYYY" are dates as "yyyy-mm-dd" is; the
    // exponent 'E' and the bracketed parts keep their case.
    bool bracket = false;
    for (char& c : s) {
        if (c == '[') bracket = true;
        if (c == ']') bracket = false;
        if (!bracket && std::strchr("DMYHS", c) && c)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    *prepared = s;
    return true;
}

// Needs the source string, because preparing drops '/', quotes and escapes. In "yyyy\-mm\-dd" the
// escaped '-' follows a 'y' and is returned; in "mmss.0" the '.' follows an 's' and is passed
// over.
char findFormatDateSeparator(const std::string& source) {
    bool quoted = false, bracket = false;
    char last = 0; // the last letter outside quotes and brackets
    for (size_t i = 0; i < source.size(); ++i) {
        char c = source[i];
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '[') bracket = true;
        if (bracket) {
            if (c == ']') bracket = false;
            continue;
        }
        // Only the first section is looked at.
        if (c == ';') break;
        if (c == '\\' && i + 1 < source.size()) c = source[++i];
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // last is tested for 0 as well, since strchr would find the end mark while no letter has
        // been seen.
        if (std::strchr("/-.", c) && c && std::strchr("dmy", last) && last) return c;
        if (std::isalpha(static_cast<unsigned char>(c))) last = lower;
    }
    return 0;
}

bool translateExcelFormat(const std::string& prepared, ExcelFormat* format) {
    format->kind = excelformat::other;
    // The format may have been used before, so old tokens are cleared first; the list also depends
    // on its end mark being 0.
    std::memset(format->letters, 0, sizeof format->letters);
    std::memset(format->counts, 0, sizeof format->counts);
    format->unit = 0;
    // "General" holds letters of the date tokens and an 'e', yet is no format.
    std::string lower;
    for (char c : prepared) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "general" || lower.empty()) return true;
    int count = 0;
    const size_t n = prepared.size();
    size_t i = 0;
    while (i < n) {
        const char c = prepared[i];
        if (!isTokenChar(c)) {
            ++i;
            continue;
        }
        // The marker counts only as the very end of the string, where the rest is exactly "ap";
        // reading stops after it.
        if (c == 'a' && prepared.compare(i, std::string::npos, "ap") != 0) {
            ++i; // an 'a' that is no 12-hour marker
            continue;
        }
        if (count >= kMaxExcelTokens) {
            debugMessage("Error in translateBIFF8FormatStr():\n Excel-format%s\n cannot store more than 19 tokens",
                         prepared.c_str());
            return false;
        }
        // Changes the kind only from other, so a duration found earlier stays a duration when
        // plain tokens follow.
        if (c != '[' && format->kind == excelformat::other) format->kind = excelformat::dateTime;
        if (c == '[') {
            // Only these spellings make a duration: "[h]mmss" gives the tokens h, m, s with unit
            // 3.
            const char* units[] = {"h]", "mm]", "ss]"};
            const char letters[] = {'h', 'm', 's'};
            const uint8_t elapsed[] = {3, 2, 1};
            bool matched = false;
            for (int u = 0; u < 3; ++u) {
                if (prepared.compare(i + 1, std::strlen(units[u]), units[u]) != 0) continue;
                if (!addToken(format, &count, letters[u], 2, prepared)) return false;
                format->kind = excelformat::duration;
                format->unit = elapsed[u];
                i += 1 + std::strlen(units[u]);
                matched = true;
                break;
            }
            // In other brackets the token letters directly behind '[' are passed over, so that
            // they do not become date tokens.
            if (!matched) {
                ++i;
                while (i < n && isTokenChar(prepared[i]) && prepared[i] != '[') ++i;
            }
            continue;
        }
        if (c == 'a') {
            if (!addToken(format, &count, 'a', 1, prepared)) return false;
            break;
        }
        size_t run = 0;
        while (i + run < n && prepared[i + run] == c) ++run;
        if (!addToken(format, &count, getTokenLetter(c), getExcelFormatsRunCount(c, run), prepared)) return false;
        i += run;
        // Fractions of a second count only directly behind the seconds. One or two zeros give the
        // hundredths token, so "mmss.0" becomes m, s, c; longer runs are read past without a
        // token.
        if (c == 's' && i < n && prepared[i] == '.') {
            ++i;
            size_t zeros = 0;
            while (i < n && prepared[i] == '0') {
                ++zeros;
                ++i;
            }
            if ((zeros == 1 || zeros == 2) && !addToken(format, &count, 'c', 2, prepared)) return false;
        }
    }
    // Waits until the whole string is read, because the token after an 'x' helps to decide it.
    if (format->kind == excelformat::dateTime || format->kind == excelformat::duration)
        resolveMinuteTokens(format, count);
    if (format->kind == excelformat::other) readNumberPrecision(prepared, format);
    return true;
}

// When it returns false, id, source and display are still the old ones, but kind and tokens may be
// partly overwritten, so the format must not be used then.
bool makeExcelFormat(uint16_t id, const std::string& source, ExcelFormat* format) {
    std::string prepared;
    if (!prepareExcelFormat(source, &prepared)) return false;
    if (!translateExcelFormat(prepared, format)) return false;
    format->id = id;
    format->source = source;
    format->display.clear();
    // '/' stays the national one's to give: in cell texts it is the markup's
    // escape.
    const char own = findFormatDateSeparator(source);
    format->dateSeparator = own == '-' || own == '.' ? own : 0;
    if (format->kind == excelformat::dateTime || format->kind == excelformat::duration)
        format->display = buildDateFormatText(*format);
    return true;
}

std::string buildDateFormatText(const ExcelFormat& source) {
    // Works on a copy, so the units added for the display do not get into the tokens of the
    // caller's format.
    ExcelFormat format = source;
    const bool duration = format.kind == excelformat::duration;
    if (duration) {
        // A duration can exceed its unit, so the larger units are put in front up to days:
        // "[h]mmss" shows as "DD:hh:mm:ss" with ':' as the time separator.
        if (format.unit == 3) addLargerUnit(&format, 'h', 'D');
        // The next larger unit is added first, because each call places its unit before one that
        // must already be in the list.
        if (format.unit == 2) {
            addLargerUnit(&format, 'm', 'h');
            addLargerUnit(&format, 'h', 'D');
        }
        if (format.unit == 1) {
            addLargerUnit(&format, 's', 'm');
            addLargerUnit(&format, 'm', 'h');
            addLargerUnit(&format, 'h', 'D');
        }
    }
    // ':' separates times: a date never shows it.
    char dateSep = format.dateSeparator ? format.dateSeparator : getSeparator(national::dateSeparator);
    if (dateSep == ':') dateSep = '-';
    const char timeSep = getSeparator(national::timeSeparator);
    std::string text;
    char previous = 0;
    int previousCount = 0;
    for (int i = 0; format.letters[i] && i < kMaxExcelTokens; ++i) {
        const char letter = format.letters[i];
        // The 12-hour marker, after a blank: the hours show as 12-hour ones.
        if (letter == 'a') {
            if (!text.empty() && text.back() != ' ') text += ' ';
            text += "AM/PM";
            previous = letter;
            previousCount = 1;
            continue;
        }
        const int count = format.counts[i];
        if (previous) {
            const bool previousDate = !duration && isDateClass(previous);
            const bool thisDate = !duration && isDateClass(letter);
            char sep = ' ';
            // Two date tokens are joined by the date separator, two time tokens by the time
            // separator, and a date and a time by a blank. With '.' and ':' "mdyy hmm" gives
            // "MM.DD.YY hh:mm".
            if (previousDate == thisDate && previousCount > 0 && count > 0) sep = thisDate ? dateSep : timeSep;
            // A day or month written as a name is followed by a blank: "dmmmyy" gives "DD.MMM YY"
            // with '.' as the separator.
            if (sep != ' ' && (previous == 'D' || previous == 'M') && previousCount > 2) sep = ' ';
            if (text.empty() || text.back() != ' ') text += sep;
        }
        text.append(static_cast<size_t>(count), letter);
        previous = letter;
        previousCount = count;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Sets kind, tokens and source only; id, display and dateSeparator keep what the format held
// before.
bool buildNationalDateFormat(ExcelFormat* format) {
    char date[16] = {}, time[16] = {};
    getNationalSetting(national::datePattern, date);
    getNationalSetting(national::timePattern, time);
    for (char& c : date) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string joined = std::string(date) + " " + time + ",00";
    std::string prepared;
    if (!prepareExcelFormat(joined, &prepared) || !translateExcelFormat(prepared, format)) return false;
    format->source = joined;
    return true;
}

// Takes the source and not the prepared string, since quotes and escapes decide which signs count:
// "0.00%" gives 1, while "0\%" gives 0.
int countPercentSigns(const std::string& source) {
    int signs = 0;
    bool quoted = false;
    for (size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\\') {
            ++i;
            continue;
        }
        if (c == ';') break;
        if (c == '%') ++signs;
    }
    return signs;
}
