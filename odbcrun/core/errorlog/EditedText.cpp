#include "odbcrun/core/errorlog/EditedText.h"

#include <algorithm>

namespace odbcrun {

namespace {

// What a text field takes as the end of a line: LF, CR, U+2029, and Qt's frame marks,
// which a document also breaks at. CR LF counts once.
bool IsLineEndUnit(char16_t c) {
    return c == u'\n' || c == u'\r' || c == EditedText::kFieldParagraph || c == 0xFDD0 ||
           c == 0xFDD1;
}

} // namespace

bool EditedText::Unit::IsLineEnd(const std::u16string& original) const {
    if (m_nLength == 0)
        return IsLineEndUnit(static_cast<char16_t>(m_nOffset));
    return IsLineEndUnit(original[m_nOffset]);
}

EditedText::EditedText(std::u16string original) : m_strOriginal(std::move(original)) {
    m_units.reserve(m_strOriginal.size());
    m_strFieldText.reserve(m_strOriginal.size());
    for (size_t i = 0; i < m_strOriginal.size(); ++i) {
        const char16_t c = m_strOriginal[i];
        if (c == u'\r' && i + 1 < m_strOriginal.size() && m_strOriginal[i + 1] == u'\n') {
            m_units.push_back({static_cast<uint32_t>(i), 2});
            m_strFieldText += kFieldLineEnd;
            ++i;
        } else {
            m_units.push_back({static_cast<uint32_t>(i), 1});
            m_strFieldText += IsLineEndUnit(c) ? kFieldLineEnd : c;
        }
    }
}

void EditedText::Replace(size_t position, size_t removed, std::u16string_view added) {
    position = std::min(position, m_units.size());
    removed = std::min(removed, m_units.size() - position);
    // A character written over by the same one (a field may report a change of format, or
    // more than it changed, as a change of text) is the statement's own still.
    const auto same = [&](const Unit& unit, char16_t shown) {
        if (unit.m_nLength == 0)
            return static_cast<char16_t>(unit.m_nOffset) == shown ||
                   (unit.m_nOffset == kFieldLineEnd && IsLineEndUnit(shown));
        return unit.IsLineEnd(m_strOriginal) ? IsLineEndUnit(shown)
                                             : m_strOriginal[unit.m_nOffset] == shown;
    };
    while (removed > 0 && !added.empty() && same(m_units[position], added.front())) {
        ++position;
        --removed;
        added.remove_prefix(1);
    }
    while (removed > 0 && !added.empty() && same(m_units[position + removed - 1], added.back())) {
        --removed;
        added.remove_suffix(1);
    }
    if (removed == 0 && added.empty())
        return;

    m_bEdited = true;
    std::vector<Unit> typed;
    typed.reserve(added.size());
    for (const char16_t c : added)
        typed.push_back({IsLineEndUnit(c) ? static_cast<uint32_t>(kFieldLineEnd) : c, 0});
    const auto at = m_units.begin() + static_cast<std::ptrdiff_t>(position);
    m_units.erase(at, at + static_cast<std::ptrdiff_t>(removed));
    m_units.insert(m_units.begin() + static_cast<std::ptrdiff_t>(position), typed.begin(),
                   typed.end());
}

std::u16string EditedText::Text() const {
    if (!m_bEdited)
        return m_strOriginal;
    std::u16string text;
    text.reserve(m_strOriginal.size());
    for (const Unit& unit : m_units) {
        if (unit.m_nLength != 0)
            text.append(m_strOriginal, unit.m_nOffset, unit.m_nLength);
        else if (unit.m_nOffset == kFieldLineEnd)
            text += u"\r\n";
        else
            text += static_cast<char16_t>(unit.m_nOffset);
    }
    return text;
}

} // namespace odbcrun
