// A text of the program's string table as the frontend hands it out: the
// id the program files it under and its words, shown exactly as they stand.
#pragma once

#include <string_view>

namespace linvale::frontend {

struct Text {
    int id;
    const char* text;

    constexpr std::string_view view() const { return text; }
};

// The place of a text that is left empty (a heading the form does not use).
inline constexpr Text kNoText{0, ""};

}  // namespace linvale::frontend
