#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace odbcrun {

// A statement as the statement error dialog's text field shows it, and the statement the
// field's text stands for. A field keeps one character per line end and hands back line
// ends of its own; it may also change characters it shows alike (a non-breaking space).
// This keeps, for every character the user did not touch, the statement's own code units
// (CR LF, a bare CR or LF, U+2028, U+2029, tabs, non-breaking spaces), so that an unedited
// statement comes back byte for byte and an edited one changes only where it was edited.
// Line ends the user adds are CR LF, as the batch splitter joins lines.
class EditedText {
public:
    // What FieldText puts for a line end, and what a field reports for one.
    static constexpr char16_t kFieldLineEnd = u'\n';
    static constexpr char16_t kFieldParagraph = 0x2029;

    explicit EditedText(std::u16string original);

    // The text to give the field: the statement with each line end as one kFieldLineEnd.
    // The field's positions are then the positions here.
    const std::u16string& FieldText() const { return m_strFieldText; }
    size_t Length() const { return m_units.size(); }

    // The field replaced removed characters at position with added (a line end as
    // kFieldLineEnd or kFieldParagraph). A character written over by itself stays the
    // statement's own.
    void Replace(size_t position, size_t removed, std::u16string_view added);

    bool Edited() const { return m_bEdited; }
    // The statement the field's text now stands for.
    std::u16string Text() const;

private:
    // One position of the field: a run of the original statement (a character, or a line
    // end of one or two code units), or a character the user typed.
    struct Unit {
        uint32_t m_nOffset; // in the original; for a typed character, the character itself
        uint8_t m_nLength;  // 0 for a typed character
        bool IsLineEnd(const std::u16string& original) const;
    };

    std::u16string m_strOriginal;
    std::u16string m_strFieldText;
    std::vector<Unit> m_units;
    bool m_bEdited = false;
};

} // namespace odbcrun
