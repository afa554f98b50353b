#include "plusrun/core/TextLines.h"

bool ReadTextLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line))
        return false;
    // getline stops at LF and reports eof only when the last line had none.
    if (!in.eof() && !line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}
